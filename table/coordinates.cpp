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

// True when `text` is one decimal number: a sign, digits with at most one point, an exponent.
bool IsDecimalNumber(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t digits = SkipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += SkipDigits(text, at);
    }
    if (digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (SkipDigits(text, at) == 0) {
            return false;
        }
    }
    return at == text.size();
}

// Whether AppendPlainNumbers would write `number` otherwise than it is written.
bool IsPlain(std::string_view number)
{
    if (number[0] >= '1' && number[0] <= '9') {
        return true; // the most common start, taken at once
    }
    const std::size_t at = number[0] == '-' ? 1 : 0;
    return number[0] != '+' && at < number.size() && number[at] != '.' &&
           !(number[at] == '0' && at + 1 < number.size() && IsDigit(number[at + 1]));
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

// The value of a decimal number, which IsDecimalNumber has taken.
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
        if (!IsDecimalNumber(number)) {
            return false;
        }
        out.plainNumbers = out.plainNumbers && IsPlain(number);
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
    std::array<std::string_view, 3> numbers;
    std::size_t count = 0;       // numbers of the tuple being read
    bool afterComma = false;     // the tuple's last number was followed by a comma
    bool needsSeparator = false; // a tuple just ended with a dropped comma: white space must follow
    const auto endTuple = [&] {
        const bool read = AppendTuple(std::span(numbers.data(), count), out);
        count = 0;
        afterComma = false;
        return read;
    };
    for (std::size_t at = 0; at < coordinates.size();) {
        const char c = coordinates[at];
        if (IsXmlBlank(c)) {
            ++at;
            needsSeparator = false;
            if (count > 0 && !afterComma && !endTuple()) {
                return false;
            }
        } else if (needsSeparator) {
            return false;
        } else if (c == ',') {
            ++at;
            if (count == 0 || afterComma) {
                return false;
            }
            afterComma = true;
            if (count == 3) {
                needsSeparator = true;
                if (!endTuple()) {
                    return false;
                }
            }
        } else {
            std::size_t end = at;
            while (end < coordinates.size() && !IsXmlBlank(coordinates[end]) && coordinates[end] != ',') {
                ++end;
            }
            if (count == 3) {
                return false;
            }
            numbers[count++] = coordinates.substr(at, end - at);
            afterComma = false;
            at = end;
        }
    }
    return count == 0 || endTuple();
}

bool ReadTrackCoordinate(std::string_view coord, CoordinateTuples& out)
{
    std::array<std::string_view, 3> numbers;
    std::size_t count = 0;
    for (std::size_t at = 0; at < coord.size();) {
        if (IsXmlBlank(coord[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < coord.size() && !IsXmlBlank(coord[end])) {
            ++end;
        }
        if (count == 3) {
            return false;
        }
        numbers[count++] = coord.substr(at, end - at);
        at = end;
    }
    return AppendTuple(std::span(numbers.data(), count), out);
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
