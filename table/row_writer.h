// SPDX-License-Identifier: MIT
#pragma once

#include "csv_field.h"
#include "placemark_record.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

class TableRowSink; // where the table's rows go, declared with the table
class StyleTable;

// A row to write, in three parts.
struct CompletedRow
{
    std::string_view before, cells, after;
};

// Turns each finished placemark into its row for the sink, and keeps count of what the user should
// be told: placemarks whose coordinates or polygons cannot be read, cells too long for a spreadsheet.
class RowWriter
{
public:
    RowWriter(TableRowSink& rows, std::string_view delimiter);
    // Forgets the placemarks counted so far, and empties the row sink.
    void restart();

    // Throws WriteFailure when the sink cannot keep the row. The cells of the placemark's style are
    // written when `styles` knows them, else left for completeRow.
    void write(const PlacemarkRecord& record, StyleTable& styles);
    // A row the sink received with what it may have waited for: the cells of styles defined after it.
    CompletedRow completeRow(std::string_view fields, std::string_view late, StyleTable& styles);
    // The header row, quoted and joined like the rows.
    std::string headerRow(std::span<const std::string> headers) const;
    // Appends what the user should be told, one fact each; `headers` names the columns.
    void appendNotices(std::vector<std::string>& notices, std::span<const std::string> headers) const;

private:
    void appendField(std::string& row, std::size_t column, std::string_view value) const;
    void countUnreadable(const PlacemarkRecord& record);
    void countLongCell(std::size_t column, std::string_view value);

    TableRowSink& m_rows;
    CsvFieldWriter m_fields;
    std::string m_row; // of the placemark being written, kept with m_wkt to reuse their memory row after row
    std::string m_wkt;
    std::string m_late;  // of the row being written
    std::string m_cells; // of the row being completed

    std::size_t m_unreadable = 0; // placemarks whose coordinates cannot be read
    std::string m_firstUnreadable;
    std::size_t m_faulty = 0; // placemarks whose geometry is read but cannot be written
    std::string m_firstFaulty;
    std::string_view m_firstFaultReason;
    std::vector<std::size_t> m_longCells; // by column: the rows whose cell there is too long for a spreadsheet
};

} // namespace plexaroute
