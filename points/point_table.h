// SPDX-License-Identifier: MIT
#pragma once

#include "csv_field.h"
#include "kml_feature_reader.h"
#include "placemark_table.h"
#include "point_record.h"
#include "table_columns.h"
#include "xml_events.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plexaroute {

// The columns every point's row starts with, in order.
inline constexpr std::array<std::string_view, 8> kPointHeaders = {"folder", "name",      "part",     "point",
                                                                  "time",   "longitude", "latitude", "altitude"};

// Builds one row per coordinate tuple of every placemark's geometry (the placemarks the placemark
// table has rows for), in document order: its folder path and placemark name, the number of the
// geometry part and of the point within it, its time, its numbers, then the placemark's
// ExtendedData fields and, for a track, one column per SimpleArrayData. A placemark's rows are
// written at its end, so memory is bounded by the largest placemark and the number of columns.
// A document whose root element is `gpx` gives one row per waypoint, route point and track point
// instead (gpx_points.cpp), named after its waypoint, route or track, with its own values as columns.
class PointTable final : public KmlFeatureReader<PointTable>
{
public:
    PointTable(TableRowSink& rows, std::string_view delimiter);
    ~PointTable() override;
    // Starts afresh, and empties the row sink.
    void restart() override;

    // The header row, quoted and joined like the rows, and its number of columns.
    std::string headerRow() const;
    std::size_t columnCount() const { return m_columns.count(); }
    // A row as the sink received it: nothing of it waits for the end of the document.
    CompletedRow completeRow(std::string_view fields, std::string_view) const { return {fields, {}, {}}; }
    // What the user should be told, one fact each: coordinates that cannot be read, tracks whose
    // times, points and arrays differ in number, a document without points.
    std::vector<std::string> notices() const;

private:
    friend class KmlFeatureReader<PointTable>;
    friend class GpxReader<PointTable>;
    static constexpr bool kReadsDescriptions = false; // only for the fields they hold

    std::uint32_t startPlacemark(std::span<const XmlAttribute> attributes);
    void endPlacemark(std::uint32_t record);
    PointRecord& record(std::uint32_t) { return m_record; }
    bool takesGeometry(std::uint32_t record);
    void openGeometry(const FeatureFrame& frame, bool outerRing);
    void closeGeometry(const FeatureFrame& frame, bool whole);
    void endLocation(const FeatureFrame&) { m_record.endLocation(); }
    FeatureFrame otherChild(const FeatureFrame& parent, std::string_view localName,
                            std::span<const XmlAttribute> attributes);
    void endOther(const FeatureFrame& frame);
    void endCapture(const FeatureFrame& frame, std::string_view value);
    void endTrack();
    void endArray(std::string_view name);
    void writeRows();

    void startGpxElement(std::string_view localName, std::span<const XmlAttribute> attributes)
    {
        m_gpx.startElement(localName, attributes);
    }
    void endGpxElement() { m_gpx.endElement(); }
    void gpxText(std::string_view piece) { m_gpx.text(piece); }
    void startGpxOwner(std::string_view localName);
    void endGpxOwner() {}
    void startGpxSegment();
    void endGpxSegment() {}
    void startGpxPoint(std::string_view localName, std::string_view longitude, std::string_view latitude);
    void endGpxPoint();
    void gpxValue(bool ofPoint, std::string_view localName, std::string_view value);

    TableRowSink& m_rows;
    CsvFieldWriter m_fields;
    PointRecord m_record;
    GpxReader<PointTable> m_gpx{*this};
    std::string m_gpxOwnerName;       // of the open rte or trk
    std::size_t m_gpxSegment = 0;     // of the open trk
    std::size_t m_gpxPointNumber = 0; // within the open rte or trkseg
    bool m_gpxWaypoint = false;       // the open point is a wpt
    bool m_inPlacemark = false;
    std::size_t m_placemarks = 0;
    std::string m_arrayName;        // of the open SimpleArrayData
    FieldOccurrences m_trackArrays; // of the open track

    PointCells m_point; // of the row being written
    std::string m_row;
    std::vector<std::string_view> m_cells;

    // A kind of fact to tell: how often it happened, and the first time told in full.
    struct Counted
    {
        std::size_t count = 0;
        std::string first;
    };
    std::size_t m_pointRows = 0;
    Counted m_unreadable;      // placemarks with coordinates that cannot be read
    Counted m_trackMismatches; // tracks whose numbers of times and points differ
    Counted m_arrayMismatches; // arrays whose number of values differs from their track's points
};

} // namespace plexaroute
