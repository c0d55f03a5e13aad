// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// How many fields of each kind and name one placemark has had so far, by the number TableColumns
// gives the kind and name. Starting afresh costs nothing: each count is stamped with the placemark
// it belongs to, and a count stamped otherwise is zero.
class FieldOccurrences
{
public:
    // Starts counting for the next placemark.
    void restart() { ++m_stamp; }
    // Counts one more field of the kind and name numbered `field`; returns its count, from 1.
    unsigned next(std::size_t field)
    {
        if (field >= m_counts.size()) {
            m_counts.resize(field + 1);
        }
        Count& count = m_counts[field];
        if (count.stamp != m_stamp) {
            count = {m_stamp, 0};
        }
        return ++count.count;
    }

private:
    struct Count
    {
        std::uint64_t stamp = 0;
        unsigned count = 0;
    };
    std::vector<Count> m_counts;
    std::uint64_t m_stamp = 1;
};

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
    std::size_t fieldColumn(char kind, std::string_view name, FieldOccurrences& occurrences);

    const std::vector<std::string>& headers() const { return m_headers; }
    std::size_t count() const { return m_headers.size(); }

private:
    std::string freeHeader(std::string_view name);

    std::span<const std::string_view> m_fixedHeaders;
    std::vector<std::string> m_headers;
    std::unordered_set<std::string> m_takenHeaders;
    // A kind and name of field, numbered in the order they first appear.
    struct Field
    {
        std::string key;                  // the kind, then the name
        std::vector<std::size_t> columns; // by occurrence in a placemark, from 1
    };
    std::size_t fieldNumber(char kind, std::string_view name);

    std::unordered_map<std::string, std::size_t> m_fieldNumbers; // by key
    std::vector<Field> m_fields;                                 // by number
    std::size_t m_lastField = static_cast<std::size_t>(-1);      // the number last asked for
    std::unordered_map<std::string, unsigned> m_nextSuffix;      // of a taken name: where " (n)" is free from
    std::string m_key;                                           // of the last field asked for, kept for its memory
};

} // namespace plexaroute
