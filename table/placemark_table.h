// SPDX-License-Identifier: MIT
#pragma once

#include "kml_feature_reader.h"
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

class PlacemarkTable;
// Read in placemark_gpx.cpp, apart from the reading of KML.
extern template class GpxReader<PlacemarkTable>;

// Builds one row per placemark (an element named Placemark, in any namespace, at any depth) from
// the events of a document: its folder path, name, description, times, geometry with its point
// and Well-Known Text, and one column per ExtendedData field. Rows go out in the order of their
// start tags; the header is known only after the last event. Memory is bounded by the largest
// placemark and the number of distinct fields. A folder's name is read where KML puts it, before
// the folder's features: a name written after a placemark is not in that placemark's folder path.
class PlacemarkTable final : public KmlFeatureReader<PlacemarkTable>
{
public:
    PlacemarkTable(TableRowSink& rows, std::string_view delimiter);
    ~PlacemarkTable() override;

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
    friend class KmlFeatureReader<PlacemarkTable>;
    friend class GpxReader<PlacemarkTable>;
    static constexpr bool kReadsDescriptions = true;

    std::uint32_t startPlacemark(std::span<const XmlAttribute> attributes);
    void endPlacemark(std::uint32_t record);
    PlacemarkRecord& record(std::uint32_t index) { return m_records[index]; }
    bool takesGeometry(std::uint32_t record);
    void openGeometry(const FeatureFrame& frame, bool outerRing);
    void closeGeometry(const FeatureFrame& frame, bool whole);
    void endLocation(const FeatureFrame& frame) { m_records[frame.record].endLocation(); }
    FeatureFrame otherChild(const FeatureFrame& parent, std::string_view localName,
                            std::span<const XmlAttribute> attributes);
    void endOther(const FeatureFrame& frame);
    void endCapture(const FeatureFrame& frame, std::string_view value);

    FeatureFrame sharedStyle(const FeatureFrame& parent, std::string_view localName, std::string_view id);
    FeatureFrame styleChild(const FeatureFrame& parent, std::string_view localName);
    StyleParts& styleParts(const FeatureFrame& frame);
    void endStyleCapture(const FeatureFrame& frame, std::string_view value);

    void startGpxElement(std::string_view localName, std::span<const XmlAttribute> attributes)
    {
        m_gpx.startElement(localName, attributes);
    }
    void endGpxElement() { m_gpx.endElement(); }
    void gpxText(std::string_view piece) { m_gpx.text(piece); }
    void startGpxOwner(std::string_view localName);
    void endGpxOwner();
    void startGpxSegment() { m_gpxLines.emplace_back(); }
    void endGpxSegment() {}
    void startGpxPoint(std::string_view localName, std::string_view longitude, std::string_view latitude);
    void endGpxPoint();
    void gpxValue(bool ofPoint, std::string_view localName, std::string_view value);
    void setGpxValue(PlacemarkRecord& record, std::string_view localName, std::string_view value);

    std::deque<PlacemarkRecord> m_records; // [m_firstWaiting, m_recordsUsed) wait for their row; the rest are spare
    std::size_t m_firstWaiting = 0;
    std::size_t m_recordsUsed = 0;
    std::size_t m_placemarks = 0;
    StyleTable m_styles;
    std::string m_pairKey, m_pairStyleUrl; // of the open Pair of a StyleMap

    RowWriter m_writer;

    GpxReader<PlacemarkTable> m_gpx{*this};
    std::uint32_t m_gpxOwner = kNoRecord, m_gpxWaypoint = kNoRecord; // the records of the open ones
    bool m_gpxTrack = false;                                         // the open owner is a trk
    std::string m_gpxTuple; // of the open point: its longitude, latitude and elevation
    std::string m_gpxEle;
    std::vector<std::string> m_gpxLines; // of the open owner: the tuples of its route, or of each track segment
};

// Read in placemark_table.cpp only, where the table's own parts are inlined into it; the scanner that
// reports to the table calls it there, and stays small enough to be inlined itself.
extern template class KmlFeatureReader<PlacemarkTable>;

} // namespace plexaroute
