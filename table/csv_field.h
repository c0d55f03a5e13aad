// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Writes the fields of a row as RFC 4180 has them, with any text as the delimiter: a field is
// enclosed in double quotes when it holds a character of the delimiter, a double quote, CR or LF,
// or begins or ends with a space; a double quote inside is doubled.
class CsvFieldWriter
{
public:
    explicit CsvFieldWriter(std::string_view delimiter);

    // Appends `value` to `row` as one field; the caller puts the delimiter between fields.
    void appendField(std::string& row, std::string_view value) const;

    const std::string& delimiter() const { return m_delimiter; }
    // Appends the delimiter; most are one byte.
    void appendDelimiter(std::string& row) const
    {
        if (m_delimiter.size() == 1) {
            row.push_back(m_delimiter[0]);
        } else {
            row.append(m_delimiter);
        }
    }

private:
    // `value` is not empty.
    bool needsQuotes(std::string_view value) const;
    bool holdsSpecialAscii(std::string_view value) const;

    // Every cell is searched for these: a few bytes compared sixteen at a time cost less than a
    // table lookup per byte.
    static constexpr std::size_t kMostComparedBytes = 4;

    std::string m_delimiter;
    std::array<bool, 256> m_specialAscii{}; // by byte: the ASCII characters that call for quotes
    // The same, when they are this few, each repeated as a vector of sixteen.
    alignas(16) std::array<std::array<char, 16>, kMostComparedBytes> m_comparedBytes{};
    bool m_fewSpecialBytes = false;
    std::vector<std::string> m_otherCharacters; // the delimiter's other characters, in UTF-8
};

} // namespace plexaroute
