// SPDX-License-Identifier: MIT
// The placemark table of a GPX document: one row per waypoint, route and track.
#include "placemark_table.h"

#include <utility>

namespace plexaroute {

// A GPX document's waypoints, routes and tracks are rows like placemarks: a waypoint a point, a
// route the line of its points, a track the line of its one segment or the lines of its several.
void PlacemarkTable::startGpxOwner(std::string_view localName)
{
    m_gpxOwner = startPlacemark({});
    m_gpxTrack = localName == "trk";
    m_records[m_gpxOwner].gpxElement = m_gpxTrack ? "trk" : "rte";
    m_gpxLines.assign(m_gpxTrack ? 0 : 1, std::string());
}

void PlacemarkTable::endGpxOwner()
{
    PlacemarkRecord& record = m_records[m_gpxOwner];
    const bool several = m_gpxLines.size() > 1;
    if (m_gpxLines.empty()) {
        m_gpxLines.emplace_back(); // a track without segments is an empty line
    }
    if (several) {
        record.geometry.open(GeometryType::MultiGeometry);
    }
    for (const std::string& line : m_gpxLines) {
        record.geometry.open(GeometryType::LineString);
        record.readCoordinates(line, GeometryType::LineString);
        record.geometry.close();
    }
    if (several) {
        record.geometry.close();
    }
    endPlacemark(std::exchange(m_gpxOwner, kNoRecord));
}

void PlacemarkTable::startGpxPoint(std::string_view localName, std::string_view longitude, std::string_view latitude)
{
    if (localName == "wpt") {
        m_gpxWaypoint = startPlacemark({});
        m_records[m_gpxWaypoint].gpxElement = "wpt";
    }
    m_gpxTuple.assign(longitude).append(",").append(latitude);
    m_gpxEle.clear();
}

void PlacemarkTable::endGpxPoint()
{
    if (!m_gpxEle.empty()) {
        m_gpxTuple.append(",").append(m_gpxEle);
    }
    if (m_gpxWaypoint == kNoRecord) {
        std::string& line = m_gpxLines.empty() ? m_gpxLines.emplace_back() : m_gpxLines.back();
        line.append(line.empty() ? "" : " ").append(m_gpxTuple);
        return;
    }
    PlacemarkRecord& record = m_records[m_gpxWaypoint];
    record.geometry.open(GeometryType::Point);
    record.readCoordinates(m_gpxTuple, GeometryType::Point);
    record.geometry.close();
    endPlacemark(std::exchange(m_gpxWaypoint, kNoRecord));
}

void PlacemarkTable::gpxValue(bool ofPoint, std::string_view localName, std::string_view value)
{
    if (ofPoint && localName == "ele") {
        m_gpxEle = value;
    } else if (!ofPoint || m_gpxWaypoint != kNoRecord) {
        setGpxValue(m_records[ofPoint ? m_gpxWaypoint : m_gpxOwner], localName, value);
    } else if (localName == "time" && m_gpxTrack) {
        // A track's begin and end are the times of its first and last points.
        PlacemarkRecord& track = m_records[m_gpxOwner];
        track.trackEnd = value;
        if (!std::exchange(track.hasTrackTime, true)) {
            track.trackBegin = track.trackEnd;
        }
    }
}

// A value of a waypoint, route or track: its name, description and time, or a column of its own.
void PlacemarkTable::setGpxValue(PlacemarkRecord& record, std::string_view localName, std::string_view value)
{
    if (localName == "name" && !std::exchange(record.hasName, true)) {
        record.name = value;
    } else if (localName == "desc" && !std::exchange(record.hasDescription, true)) {
        record.description = value;
    } else if (localName == "time" && !std::exchange(record.hasWhen, true)) {
        record.timestamp = value;
    } else {
        record.field(m_columns.fieldColumn('G', localName, record.occurrences)) = value;
    }
}

template class GpxReader<PlacemarkTable>;

} // namespace plexaroute
