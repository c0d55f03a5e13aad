// SPDX-License-Identifier: MIT
#include "csv_field.h"

#include <algorithm>

namespace plexaroute {
namespace {

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

CsvFieldWriter::CsvFieldWriter(std::string_view delimiter) : m_delimiter(delimiter)
{
    m_specialAscii['"'] = m_specialAscii['\r'] = m_specialAscii['\n'] = true;
    for (std::size_t at = 0; at < delimiter.size();) {
        const auto lead = static_cast<unsigned char>(delimiter[at]);
        const std::size_t length = std::min(SequenceLength(lead), delimiter.size() - at);
        if (lead < 0x80) {
            m_specialAscii[lead] = true;
        } else {
            m_otherCharacters.emplace_back(delimiter.substr(at, length));
        }
        at += length;
    }
}

bool CsvFieldWriter::needsQuotes(std::string_view value) const
{
    if (value.empty()) {
        return false;
    }
    if (value.front() == ' ' || value.back() == ' ') {
        return true;
    }
    if (std::any_of(value.begin(), value.end(),
                    [this](char c) { return m_specialAscii[static_cast<unsigned char>(c)]; })) {
        return true;
    }
    // Whole characters are looked for: in UTF-8 a character's sequence never starts inside another's.
    return std::any_of(m_otherCharacters.begin(), m_otherCharacters.end(),
                       [&](const std::string& character) { return value.find(character) != std::string_view::npos; });
}

void CsvFieldWriter::appendField(std::string& row, std::string_view value) const
{
    if (!needsQuotes(value)) {
        row.append(value);
        return;
    }
    row.push_back('"');
    for (std::size_t from = 0;;) {
        const std::size_t quote = value.find('"', from);
        row.append(value.substr(from, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - from));
        if (quote == std::string_view::npos) {
            break;
        }
        row.push_back('"');
        from = quote + 1;
    }
    row.push_back('"');
}

} // namespace plexaroute
