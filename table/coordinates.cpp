// SPDX-License-Identifier: MIT
#include "coordinates.h"

#include "xml_chars.h"

#include <array>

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

} // namespace plexaroute
