// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plexaroute {

// The columns every row starts with, in order.
inline constexpr std::array<std::string_view, 16> kFixedHeaders = {
    "folder",   "name",     "description", "timestamp", "begin", "end",        "geometry",   "longitude",
    "latitude", "altitude", "wkt",         "style",     "icon",  "line_color", "fill_color", "id"};

// The names of a table's columns: the fixed ones (by default the placemark table's), then one per ExtendedData field in
// the order fields first appear. The nth field of a kind and name in a placemark has its own column, named after the
// field; when a column has that name already, " (n)" follows it, n the smallest from 2 that no column has.
class TableColumns
{
public:
    // `fixedHeaders` must outlive the columns.
    explicit TableColumns(std::span<const std::string_view> fixedHeaders = kFixedHeaders);
    // Back to the fixed columns only.
    void restart();

    // The column, counted after the fixed ones, of a field named `name` of `kind` ('D' for Data,
    // 'S' for SimpleData, 'H' for a field in a description's HTML); `occurrences` counts the fields of the placemark so
    // far, this one too.
    std::size_t fieldColumn(char kind, std::string_view name, std::unordered_map<std::string, unsigned>& occurrences);

    const std::vector<std::string>& headers() const { return m_headers; }
    std::size_t count() const { return m_headers.size(); }

private:
    std::string freeHeader(std::string_view name);

    std::span<const std::string_view> m_fixedHeaders;
    std::vector<std::string> m_headers;
    std::unordered_set<std::string> m_takenHeaders;
    std::unordered_map<std::string, std::size_t> m_columnOfField; // by kind, occurrence and name
    std::unordered_map<std::string, unsigned> m_nextSuffix;       // of a taken name: where " (n)" is free from
    std::string m_key;
};

} // namespace plexaroute
