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
    m_columnOfField.clear();
    m_nextSuffix.clear();
    for (const std::string_view header : m_fixedHeaders) {
        m_headers.emplace_back(header);
        m_takenHeaders.emplace(header);
    }
}

std::size_t TableColumns::fieldColumn(char kind, std::string_view name,
                                      std::unordered_map<std::string, unsigned>& occurrences)
{
    m_key.assign(1, kind).append(name);
    const unsigned occurrence = ++occurrences[m_key];
    m_key.assign(1, kind).append(std::to_string(occurrence)).push_back(':');
    m_key.append(name);
    const auto found = m_columnOfField.find(m_key);
    if (found != m_columnOfField.end()) {
        return found->second;
    }
    std::string header = freeHeader(name);
    const std::size_t column = m_headers.size() - m_fixedHeaders.size();
    m_takenHeaders.insert(header);
    m_headers.push_back(std::move(header));
    m_columnOfField.emplace(m_key, column);
    return column;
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
