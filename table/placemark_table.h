// SPDX-License-Identifier: MIT
#pragma once

#include "document_links.h"
#include "placemark_record.h"
#include "row_writer.h"
#include "style_table.h"
#include "table_columns.h"
#include "xml_events.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Receives the rows of a table as each is read: its fields quoted and joined, without the line end,
// how many fields it holds (a row ends before the columns added after it), and what the table
// needs to complete it once the whole document is read (PlacemarkTable::completeRow).
class TableRowSink
{
public:
    virtual ~TableRowSink() = default;
    // Throws WriteFailure when the row cannot be kept.
    virtual void row(std::string_view fields, std::size_t columns, std::string_view late) = 0;
    // Forgets every row kept so far: the table is being made again from the start.
    virtual void clear() = 0;
};

// Builds one row per placemark (an element named Placemark, in any namespace, at any depth) from
// the events of a document: its folder path, name, description, times, geometry with its point
// and Well-Known Text, and one column per ExtendedData field. Rows go out in the order of their
// start tags; the header is known only after the last event. Memory is bounded by the largest
// placemark and the number of distinct fields. A folder's name is read where KML puts it, before
// the folder's features: a name written after a placemark is not in that placemark's folder path.
class PlacemarkTable : public KmlFeatureReader
{
public:
    PlacemarkTable(TableRowSink& rows, std::string_view delimiter);
    ~PlacemarkTable() override;

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override;
    void endElement() override;
    void text(std::string_view piece) override;
    // Starts the table afresh, and empties the row sink.
    void restart() override;

    // The header row, quoted and joined like the rows, and its number of columns.
    std::string headerRow() const { return m_writer.headerRow(m_columns.headers()); }
    std::size_t columnCount() const { return m_columns.count(); }
    // A row as the sink received it, completed now that the document is read: the parts to write
    // in order, valid until the next call.
    CompletedRow completeRow(std::string_view fields, std::string_view late)
    {
        return m_writer.completeRow(fields, late, m_styles);
    }
    // What the user should be told of the table, one fact each: placemarks whose geometry cannot be
    // read, cells too long for a spreadsheet, a document without placemarks.
    std::vector<std::string> notices() const;

private:
    struct Frame;
    enum class Role : unsigned char;
    enum class Capture : unsigned char;

    Frame childFrame(const Frame& parent, std::string_view localName, std::span<const XmlAttribute> attributes);
    Frame placemarkChild(const Frame& parent, std::string_view localName);
    Frame geometryChild(const Frame& parent, std::string_view localName);
    Frame openGeometry(const Frame& parent, GeometryType type, bool outerRing = false);
    Frame withFieldColumn(Frame frame, char kind, std::span<const XmlAttribute> attributes);
    Frame sharedStyle(const Frame& parent, std::string_view localName, std::string_view id);
    Frame styleChild(const Frame& parent, std::string_view localName);
    StyleParts& styleParts(const Frame& frame);
    void endCapture(const Frame& frame, std::string_view value);
    void endOuterCapture(const Frame& frame, std::string_view value);
    void startPlacemark();
    void endPlacemark(std::size_t record);
    void endUnnamedField(std::size_t record);

    std::deque<Frame> m_frames; // a deque: a deep document grows it without copying it

    std::deque<PlacemarkRecord> m_records; // [m_firstWaiting, m_recordsUsed) wait for their row; the rest are spare
    std::size_t m_firstWaiting = 0;
    std::size_t m_recordsUsed = 0;
    std::size_t m_placemarks = 0;
    StyleTable m_styles;
    std::string m_pairKey, m_pairStyleUrl; // of the open Pair of a StyleMap

    TableColumns m_columns;
    RowWriter m_writer;
};

} // namespace plexaroute
