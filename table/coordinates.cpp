// SPDX-License-Identifier: MIT
#include "coordinates.h"

#include "xml_chars.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace plexaroute {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips the digits at `at`; returns how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at - start;
}

// Reads the decimal number that starts at `at` (a sign, digits with at most one point, an
// exponent) and returns where it ends, npos when none starts there. Clears `plain` when
// AppendPlainNumbers would write the number otherwise than it is written, so that a number is
// checked and classed in one scan.
std::size_t ScanNumber(std::string_view text, std::size_t at, bool& plain)
{
    const char sign = at < text.size() ? text[at] : '\0';
    if (sign == '+' || sign == '-') {
        ++at;
    }
    const std::size_t integerStart = at;
    const std::size_t integerDigits = SkipDigits(text, at);
    std::size_t digits = integerDigits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += SkipDigits(text, at);
    }
    if (digits == 0) {
        return std::string_view::npos;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (SkipDigits(text, at) == 0) {
            return std::string_view::npos;
        }
    }
    plain = plain && sign != '+' && integerDigits > 0 && !(integerDigits > 1 && text[integerStart] == '0');
    return at;
}

// Reads a number that ends at the end of `text`, before white space, or before a comma when
// `commaEnds`; returns its end, npos when there is none.
std::size_t ReadNumber(std::string_view text, std::size_t at, bool& plain, bool commaEnds)
{
    const std::size_t end = ScanNumber(text, at, plain);
    if (end == std::string_view::npos || end == text.size() || IsXmlBlank(text[end]) ||
        (commaEnds && text[end] == ',')) {
        return end;
    }
    return std::string_view::npos;
}

// A tuple's numbers as they stand in the text: where each starts and ends.
struct TupleInText
{
    std::array<std::size_t, 3> starts{}, ends{};
    std::size_t count = 0;

    // Every number is one byte after the end of the one before it.
    bool joinedByOneByte() const
    {
        for (std::size_t i = 1; i < count; ++i) {
            if (starts[i] != ends[i - 1] + 1) {
                return false;
            }
        }
        return true;
    }
};

// Appends a tuple of two or three numbers, read and checked in `text`, as Well-Known Text writes
// it. Numbers joined by one separator, as most files write them, are copied at once, their
// separators made spaces.
bool AppendRead(std::string_view text, const TupleInText& tuple, CoordinateTuples& out)
{
    if (tuple.count < 2) {
        return false;
    }
    if (out.count > 0) {
        out.text.append(", ");
    }
    if (tuple.joinedByOneByte()) {
        const std::size_t base = out.text.size();
        out.text.append(text.substr(tuple.starts[0], tuple.ends[tuple.count - 1] - tuple.starts[0]));
        for (std::size_t i = 0; i + 1 < tuple.count; ++i) {
            out.text[base + tuple.ends[i] - tuple.starts[0]] = ' ';
        }
    } else {
        for (std::size_t i = 0; i < tuple.count; ++i) {
            out.text.append(i == 0 ? "" : " ").append(text.substr(tuple.starts[i], tuple.ends[i] - tuple.starts[i]));
        }
    }
    ++out.count;
    out.allHaveAltitude = out.allHaveAltitude && tuple.count == 3;
    return true;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsXmlBlank(text[at])) {
        ++at;
    }
    return at;
}

// Reads the tuple of a `coordinates` text that starts at `at`; returns where it ends, npos when
// it cannot be read.
std::size_t ReadTuple(std::string_view text, std::size_t at, TupleInText& tuple, bool& plain)
{
    tuple.count = 0;
    for (;;) {
        const std::size_t end = ReadNumber(text, at, plain, true);
        if (end == std::string_view::npos) {
            return end;
        }
        tuple.starts[tuple.count] = at;
        tuple.ends[tuple.count++] = end;
        at = end;
        if (at == text.size() || text[at] != ',') {
            return at; // white space ends the tuple
        }
        ++at;
        if (tuple.count == 3) {
            // The comma after a third number is dropped; white space must follow it.
            return at == text.size() || IsXmlBlank(text[at]) ? at : std::string_view::npos;
        }
        at = SkipBlanks(text, at); // white space after a comma continues the tuple
        if (at == text.size()) {
            return at;
        }
    }
}

void AppendPlainNumber(std::string_view number, std::string& out)
{
    std::size_t at = 0;
    if (number[0] == '+' || number[0] == '-') {
        out.append(number[0] == '-' ? "-" : "");
        ++at;
    }
    while (at + 1 < number.size() && number[at] == '0' && IsDigit(number[at + 1])) {
        ++at;
    }
    out.append(number[at] == '.' ? "0" : "");
    out.append(number.substr(at));
}

// The value of a decimal number, which ScanNumber has taken.
double ValueOf(std::string_view number)
{
    number.remove_prefix(number[0] == '+' ? 1 : 0);
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

bool SameTuple(std::string_view first, std::string_view second)
{
    while (!first.empty() && !second.empty()) {
        const std::size_t firstEnd = std::min(first.find(' '), first.size());
        const std::size_t secondEnd = std::min(second.find(' '), second.size());
        if (ValueOf(first.substr(0, firstEnd)) != ValueOf(second.substr(0, secondEnd))) {
            return false;
        }
        first.remove_prefix(std::min(firstEnd + 1, first.size()));
        second.remove_prefix(std::min(secondEnd + 1, second.size()));
    }
    return first.empty() && second.empty();
}

} // namespace

bool AppendTuple(std::span<const std::string_view> numbers, CoordinateTuples& out)
{
    if (numbers.size() < 2 || numbers.size() > 3) {
        return false;
    }
    for (const std::string_view number : numbers) {
        if (ScanNumber(number, 0, out.plainNumbers) != number.size()) {
            return false;
        }
    }
    if (out.count > 0) {
        out.text.append(", ");
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            out.text.push_back(' ');
        }
        out.text.append(numbers[i]);
    }
    ++out.count;
    out.allHaveAltitude = out.allHaveAltitude && numbers.size() == 3;
    return true;
}

bool ReadCoordinates(std::string_view coordinates, CoordinateTuples& out)
{
    TupleInText tuple;
    for (std::size_t at = SkipBlanks(coordinates, 0); at < coordinates.size(); at = SkipBlanks(coordinates, at)) {
        at = ReadTuple(coordinates, at, tuple, out.plainNumbers);
        if (at == std::string_view::npos || !AppendRead(coordinates, tuple, out)) {
            return false;
        }
    }
    return true;
}

bool ReadTrackCoordinate(std::string_view coord, CoordinateTuples& out)
{
    TupleInText tuple;
    for (std::size_t at = SkipBlanks(coord, 0); at < coord.size(); at = SkipBlanks(coord, at)) {
        const std::size_t end = ReadNumber(coord, at, out.plainNumbers, false);
        if (end == std::string_view::npos || tuple.count == 3) {
            return false;
        }
        tuple.starts[tuple.count] = at;
        tuple.ends[tuple.count++] = end;
        at = end;
    }
    return AppendRead(coord, tuple, out);
}

void AppendPlainNumbers(std::string_view numbers, std::string& out)
{
    for (std::size_t start = 0; start < numbers.size();) {
        const std::size_t end = std::min(numbers.find(' ', start), numbers.size());
        out.append(start == 0 ? "" : " ");
        AppendPlainNumber(numbers.substr(start, end - start), out);
        start = end + 1;
    }
}

void CloseRing(CoordinateTuples& ring)
{
    const std::string_view text = ring.text;
    const std::size_t lastStart = text.rfind(", ");
    if (lastStart == std::string_view::npos) {
        return; // one tuple, or none: too short to close into a ring whatever is added
    }
    const std::string_view first = text.substr(0, text.find(", "));
    if (!SameTuple(first, text.substr(lastStart + 2))) {
        const std::string firstTuple(first);
        ring.text.append(", ").append(firstTuple);
        ++ring.count;
    }
}

} // namespace plexaroute
