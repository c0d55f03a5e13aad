// SPDX-License-Identifier: MIT
// The table of points of a GPX document: one row per waypoint, route point and track point.
#include "point_table.h"

namespace plexaroute {

void PointTable::startGpxOwner(std::string_view)
{
    m_gpxOwnerName.clear();
    m_gpxSegment = 0;
    m_gpxPointNumber = 0;
}

void PointTable::startGpxSegment()
{
    ++m_gpxSegment;
    m_gpxPointNumber = 0;
}

// A point is a record of its own, named after its route or track (a waypoint by its own name), its
// part the number of its track segment (1 for a waypoint or a route point).
void PointTable::startGpxPoint(std::string_view localName, std::string_view longitude, std::string_view latitude)
{
    m_gpxWaypoint = localName == "wpt";
    m_record.reset(++m_placemarks);
    m_record.name = m_gpxWaypoint ? std::string_view() : std::string_view(m_gpxOwnerName);
    m_record.parts = localName == "trkpt" ? m_gpxSegment : 1;
    PointCells& point = m_record.newPoint();
    point.point = m_gpxWaypoint ? 1 : ++m_gpxPointNumber;
    point.ownTime = true;
    point.longitude = longitude;
    point.latitude = latitude;
}

void PointTable::endGpxPoint()
{
    m_record.keepPoint();
    writeRows();
}

void PointTable::gpxValue(bool ofPoint, std::string_view localName, std::string_view value)
{
    if (!ofPoint) {
        if (localName == "name") {
            m_gpxOwnerName = value;
        }
    } else if (localName == "time") {
        m_record.openPoint().time = value;
    } else if (localName == "ele") {
        m_record.openPoint().altitude = value;
    } else if (localName == "name" && m_gpxWaypoint) {
        m_record.name = value;
    } else {
        m_record.field(m_columns.fieldColumn('G', localName, m_record.occurrences)) = value;
    }
}

} // namespace plexaroute
