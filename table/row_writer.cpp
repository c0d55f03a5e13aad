// SPDX-License-Identifier: MIT
#include "row_writer.h"

#include "placemark_table.h"
#include "table_columns.h"

#include <array>

namespace plexaroute {
namespace {

// The longitude, latitude and altitude columns of a geometry that is one point, else empty.
std::array<std::string_view, 3> PointNumbers(const GeometryWkt& geometry)
{
    std::array<std::string_view, 3> point;
    const CoordinateTuples* tuples = geometry.pointTuples();
    if (tuples && tuples->count == 1) {
        std::string_view rest = tuples->text;
        for (std::string_view& number : point) {
            const std::size_t blank = rest.find(' ');
            number = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
    }
    return point;
}

} // namespace

RowWriter::RowWriter(TableRowSink& rows, std::string_view delimiter) : m_rows(rows), m_fields(delimiter) {}

void RowWriter::restart()
{
    m_unreadable = 0;
    m_firstUnreadable.clear();
    m_rows.clear();
}

void RowWriter::write(const PlacemarkRecord& record)
{
    const GeometryWkt& geometry = record.geometry;
    std::array<std::string_view, 3> point;
    m_wkt.clear();
    if (!record.unreadable && !geometry.empty() && !geometry.isUnlocatedModel()) {
        geometry.writeWkt(m_wkt);
        point = PointNumbers(geometry);
    }
    const std::array<std::string_view, kFixedHeaders.size()> fixed = {record.folder,
                                                                      record.name,
                                                                      record.description,
                                                                      record.timestamp,
                                                                      record.begin,
                                                                      record.end,
                                                                      geometry.empty() ? std::string_view()
                                                                                       : GeometryName(geometry.type()),
                                                                      point[0],
                                                                      point[1],
                                                                      point[2],
                                                                      m_wkt};
    m_row.clear();
    std::size_t column = 0;
    for (const std::string_view value : fixed) {
        appendField(m_row, column++, value);
    }
    for (std::size_t i = 0; i < record.fieldCount; ++i) {
        appendField(m_row, column++, record.fields[i]);
    }
    m_rows.row(m_row, column);
    countUnreadable(record);
}

std::string RowWriter::headerRow(std::span<const std::string> headers) const
{
    std::string row;
    for (std::size_t column = 0; column < headers.size(); ++column) {
        appendField(row, column, headers[column]);
    }
    return row;
}

void RowWriter::appendField(std::string& row, std::size_t column, std::string_view value) const
{
    row.append(column == 0 ? "" : m_fields.delimiter());
    m_fields.appendField(row, value);
}

void RowWriter::countUnreadable(const PlacemarkRecord& record)
{
    if (record.unreadable && m_unreadable++ == 0) {
        m_firstUnreadable = "Placemark " + std::to_string(record.number) +
                            (record.name.empty() ? "" : " (\"" + record.name + "\")") +
                            " has coordinates that cannot be read: \"" + record.unreadableText +
                            "\". Its row is written with wkt, longitude, latitude and altitude left empty.";
    }
}

std::string RowWriter::notice() const
{
    if (m_unreadable <= 1) {
        return m_firstUnreadable;
    }
    return m_firstUnreadable + " So are the rows of " + std::to_string(m_unreadable - 1) +
           " more placemarks whose coordinates cannot be read.";
}

} // namespace plexaroute
