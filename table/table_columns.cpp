// SPDX-License-Identifier: MIT
#include "table_columns.h"

namespace plexaroute {

TableColumns::TableColumns(std::span<const std::string_view> fixedHeaders) : m_fixedHeaders(fixedHeaders)
{
    restart();
}

void TableColumns::restart()
{
    m_headers.clear();
    m_takenHeaders.clear();
    m_fieldNumbers.clear();
    m_fields.clear();
    m_lastField = static_cast<std::size_t>(-1);
    m_nextSuffix.clear();
    for (const std::string_view header : m_fixedHeaders) {
        m_headers.emplace_back(header);
        m_takenHeaders.emplace(header);
    }
}

std::size_t TableColumns::fieldColumn(char kind, std::string_view name, FieldOccurrences& occurrences)
{
    const std::size_t number = fieldNumber(kind, name);
    std::vector<std::size_t>& columns = m_fields[number].columns;
    // Occurrences are counted one by one, so the column of the nth is known once the (n-1)th's is.
    if (const unsigned occurrence = occurrences.next(number); occurrence <= columns.size()) {
        return columns[occurrence - 1];
    }
    std::string header = freeHeader(name);
    const std::size_t column = m_headers.size() - m_fixedHeaders.size();
    m_takenHeaders.insert(header);
    m_headers.push_back(std::move(header));
    columns.push_back(column);
    return column;
}

std::size_t TableColumns::fieldNumber(char kind, std::string_view name)
{
    // Placemarks mostly give their fields in one order: the field after the last one asked for, or
    // the first after the last, is tried before the map.
    const std::size_t next = m_lastField + 1 < m_fields.size() ? m_lastField + 1 : 0;
    if (next < m_fields.size()) {
        const std::string_view key = m_fields[next].key;
        if (key.size() == name.size() + 1 && key[0] == kind && key.substr(1) == name) {
            return m_lastField = next;
        }
    }
    m_key.assign(1, kind).append(name);
    const auto [found, added] = m_fieldNumbers.try_emplace(m_key, m_fields.size());
    if (added) {
        m_fields.push_back({m_key, {}});
    }
    return m_lastField = found->second;
}

// The name itself when no column has it yet, else the name with the smallest free " (n)".
std::string TableColumns::freeHeader(std::string_view name)
{
    // Headers are only ever taken, so the smallest free suffix of a name never goes down: the
    // search goes on from where it stopped last, and a name repeated n times costs n steps, not n².
    std::string header(name);
    if (m_takenHeaders.contains(header)) {
        unsigned& n = m_nextSuffix.try_emplace(header, 2).first->second;
        for (;; ++n) {
            header.assign(name).append(" (").append(std::to_string(n)).push_back(')');
            if (!m_takenHeaders.contains(header)) {
                break;
            }
        }
    }
    return header;
}

} // namespace plexaroute
