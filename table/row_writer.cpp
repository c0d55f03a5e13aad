// SPDX-License-Identifier: MIT
#include "row_writer.h"

#include "placemark_table.h"
#include "style_table.h"
#include "table_columns.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace plexaroute {
namespace {

// The columns whose cells wait for the end of the document: those of the style's parts, after `style`.
constexpr std::size_t kFirstLateColumn = 12;

// Spreadsheet programs cut a cell longer than this many characters.
constexpr std::size_t kSpreadsheetCellLimit = 32767;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é", bytes C3 A9, counts 1.
std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// "Placemark 12 (\"Park\")", as notices name a placemark.
std::string PlacemarkName(const PlacemarkRecord& record)
{
    return "Placemark " + std::to_string(record.number) + (record.name.empty() ? "" : " (\"" + record.name + "\")");
}

std::string_view FaultReason(GeometryFault fault)
{
    // Any fault other than ShortRing is reported as a missing outer boundary.
    return fault == GeometryFault::ShortRing ? "a ring has fewer than four points" : "it has no outer boundary";
}

// The longitude, latitude and altitude columns of a geometry that is one point, else empty.
std::array<std::string_view, 3> PointNumbers(const GeometryWkt& geometry)
{
    // Splits the one tuple at spaces: "2.35 48.85" gives "2.35", "48.85" and an empty altitude; a
    // fourth number is dropped. A geometry other than one point gives three empty views.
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
    m_unreadable = m_faulty = 0;
    m_firstUnreadable.clear();
    m_firstFaulty.clear();
    m_longCells.clear();
    // Also empties the sink, so no row of an earlier pass is kept with the new one.
    m_rows.clear();
}

void RowWriter::write(const PlacemarkRecord& record, StyleTable& styles)
{
    const GeometryWkt& geometry = record.geometry;
    std::array<std::string_view, 3> point;
    m_wkt.clear();
    // The wkt and point cells stay empty for coordinates that cannot be read, an empty geometry, a
    // model without a location, or a polygon that cannot be written.
    if (!record.unreadable && !geometry.empty() && !geometry.isUnlocatedModel() &&
        geometry.fault() == GeometryFault::None) {
        geometry.writeWkt(m_wkt);
        point = PointNumbers(geometry);
    }
    // Begin and end come from the placemark's own time primitive when it has one, else from its
    // track's times.
    const bool trackTimes = !record.hasTimePrimitive;
    // The order here is the order of the first twelve columns; the geometry column prefers the GPX
    // element name, then the geometry's type name, else stays empty.
    const std::array<std::string_view, kFirstLateColumn> early = {record.folder,
                                                                  record.name,
                                                                  record.description,
                                                                  record.timestamp,
                                                                  trackTimes ? record.trackBegin : record.begin,
                                                                  trackTimes ? record.trackEnd : record.end,
                                                                  !record.gpxElement.empty() ? record.gpxElement
                                                                  : geometry.empty()         ? std::string_view()
                                                                                     : GeometryName(geometry.type()),
                                                                  point[0],
                                                                  point[1],
                                                                  point[2],
                                                                  m_wkt,
                                                                  record.styleUrl};
    m_row.clear();
    std::size_t column = 0;
    for (const std::string_view value : early) {
        // Only these early cells and the ExtendedData fields are checked for length; style cells
        // and the id are not.
        countLongCell(column, value);
        appendField(m_row, column++, value);
    }
    m_late.clear();
    // When the style's cells are not known yet, the late text starts with the byte offset where
    // they belong in the row (8 bytes, native order), then the style's pending text; completeRow
    // splits the row there.
    if (!styles.appendCells(m_row, record.ownStyle, record.styleUrl, m_fields)) {
        const std::uint64_t lateAt = m_row.size();
        m_late.append(reinterpret_cast<const char*>(&lateAt), sizeof lateAt);
        styles.appendPending(m_late, record.ownStyle, record.styleUrl);
    }
    // Moves past the style columns whether or not their cells were written, so the id and the
    // fields keep their column numbers.
    column += kStylePartCount;
    appendField(m_row, column++, record.id);
    for (std::size_t i = 0; i < record.fieldCount; ++i) {
        countLongCell(column, record.fields[i]);
        appendField(m_row, column++, record.fields[i]);
    }
    // `column` is the count of columns this row fills; a row with fewer fields than the header
    // ends early.
    m_rows.row(m_row, column, m_late);
    countUnreadable(record);
}

void RowWriter::countLongCell(std::size_t column, std::string_view value)
{
    // A character takes at least one byte, so characters are counted only when the bytes already
    // pass the limit.
    if (value.size() > kSpreadsheetCellLimit && CharacterCount(value) > kSpreadsheetCellLimit) {
        if (column >= m_longCells.size()) {
            m_longCells.resize(column + 1);
        }
        ++m_longCells[column];
    }
}

CompletedRow RowWriter::completeRow(std::string_view fields, std::string_view late, StyleTable& styles)
{
    if (late.empty()) {
        return {fields, {}, {}};
    }
    std::uint64_t lateAt = 0;
    std::memcpy(&lateAt, late.data(), sizeof lateAt);
    m_cells.clear();
    styles.appendPendingCells(m_cells, late.substr(sizeof lateAt), m_fields);
    // With lateAt 40, `before` is the first 40 bytes (the early columns), then the style cells,
    // each after its delimiter, then `after`, which starts with the delimiter before the id; all
    // views last until the next call reuses m_cells.
    return {fields.substr(0, lateAt), m_cells, fields.substr(lateAt)};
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
    if (column > 0) {
        m_fields.appendDelimiter(row);
    }
    m_fields.appendField(row, value);
}

void RowWriter::countUnreadable(const PlacemarkRecord& record)
{
    const GeometryFault fault = record.geometry.fault();
    // The post-increment is 0 only for the first such placemark, so its name and reason are the
    // ones kept; placemarks with unreadable coordinates are not counted here.
    if (!record.unreadable && fault != GeometryFault::None && m_faulty++ == 0) {
        m_firstFaulty = PlacemarkName(record);
        m_firstFaultReason = FaultReason(fault);
    }
    if (record.unreadable && m_unreadable++ == 0) {
        m_firstUnreadable = PlacemarkName(record) + " has coordinates that cannot be read: \"" + record.unreadableText +
                            "\". Its row is written with wkt, longitude, latitude and altitude left empty.";
    }
}

void RowWriter::appendNotices(std::vector<std::string>& notices, std::span<const std::string> headers) const
{
    if (m_unreadable == 1) {
        notices.push_back(m_firstUnreadable);
    } else if (m_unreadable > 1) {
        notices.push_back(m_firstUnreadable + " So are the rows of " + std::to_string(m_unreadable - 1) +
                          " more placemarks whose coordinates cannot be read.");
    }
    if (m_faulty > 0) {
        // For three faulty placemarks this reads "Placemark 4 ("A") and 2 more: a polygon cannot
        // be read (...); their geometry cells are left empty."
        notices.push_back(m_firstFaulty + (m_faulty == 1 ? "" : " and " + std::to_string(m_faulty - 1) + " more") +
                          ": a polygon cannot be read (" + std::string(m_firstFaultReason) + "); " +
                          (m_faulty == 1 ? "its" : "their") + " geometry cells are left empty.");
    }
    // One notice per column that had long cells, named by its header.
    for (std::size_t column = 0; column < m_longCells.size(); ++column) {
        if (const std::size_t rows = m_longCells[column]; rows > 0) {
            notices.push_back(std::to_string(rows) + (rows == 1 ? " row has a " : " rows have a ") + headers[column] +
                              " cell longer than 32,767 characters; spreadsheet programs cut such cells.");
        }
    }
}

} // namespace plexaroute
