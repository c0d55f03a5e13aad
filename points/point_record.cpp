// SPDX-License-Identifier: MIT
#include "point_record.h"

#include "coordinates.h"
#include "xml_chars.h"

#include <algorithm>
#include <array>

namespace plexaroute {
namespace {

// The numbers of a tuple written `separator`-separated, when it has two or three decimal numbers.
bool SplitTuple(std::string_view tuple, char separator, std::array<std::string_view, 3>& numbers, std::size_t& count)
{
    count = 0;
    while (!tuple.empty()) {
        const std::size_t end = std::min(tuple.find(separator), tuple.size());
        if (count == numbers.size()) {
            return false;
        }
        numbers[count++] = tuple.substr(0, end);
        tuple.remove_prefix(std::min(end + 1, tuple.size()));
        if (separator == ' ') {
            tuple = TrimXmlBlanks(tuple);
        }
    }
    CoordinateTuples check;
    return AppendTuple(std::span(numbers.data(), count), check);
}

} // namespace

void PointRecord::reset(std::size_t placemarkNumber)
{
    number = placemarkNumber;
    name.clear();
    timestamp.clear();
    description.clear();
    hasName = hasWhen = hasDescription = geometryRead = unreadable = false;
    parts = pointCount = fieldCount = 0;
    occurrences.clear();
    unreadableText.clear();
}

std::string& PointRecord::field(std::size_t column)
{
    if (column >= fields.size()) {
        fields.resize(column + 1);
    }
    for (; fieldCount <= column; ++fieldCount) {
        fields[fieldCount].clear();
    }
    return fields[column];
}

PointCells& PointRecord::addPoint()
{
    if (pointCount == points.size()) {
        points.emplace_back();
    }
    PointCells& point = points[pointCount];
    const bool samePart = pointCount > 0 && points[pointCount - 1].part == parts;
    point.part = parts;
    point.point = samePart ? points[pointCount - 1].point + 1 : 1;
    point.ownTime = false;
    point.time.clear();
    point.longitude.clear();
    point.latitude.clear();
    point.altitude.clear();
    point.arrays.clear();
    ++pointCount;
    return point;
}

void PointRecord::readTuple(PointCells& point, std::string_view tuple, char separator)
{
    std::array<std::string_view, 3> numbers;
    std::size_t count = 0;
    if (!SplitTuple(tuple, separator, numbers, count)) {
        if (!unreadable) {
            unreadable = true;
            unreadableText = tuple;
        }
        return;
    }
    point.longitude = numbers[0];
    point.latitude = numbers[1];
    point.altitude = count == 3 ? numbers[2] : std::string_view();
}

void PointRecord::readCoordinates(std::string_view text)
{
    // White space next to a comma belongs to the tuple, so "1, 2" is one tuple.
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsXmlBlank(text[at])) {
            std::size_t next = at;
            while (next < text.size() && IsXmlBlank(text[next])) {
                ++next;
            }
            const bool besideComma =
                (!joined.empty() && joined.back() == ',') || (next < text.size() && text[next] == ',');
            if (!besideComma && !joined.empty() && next < text.size()) {
                joined.push_back(' ');
            }
            at = next - 1;
        } else {
            joined.push_back(text[at]);
        }
    }
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view tuple = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        readTuple(addPoint(), tuple, ',');
    }
}

void PointRecord::clearLocation()
{
    longitude.clear();
    latitude.clear();
    altitude.clear();
    hasLongitude = hasLatitude = hasAltitude = false;
}

void PointRecord::endLocation()
{
    PointCells& point = addPoint();
    point.longitude = longitude;
    point.latitude = latitude;
    point.altitude = altitude;
}

PointCells& PointRecord::trackPoint(std::size_t index)
{
    PointCells& point = trackStart + index < pointCount ? points[trackStart + index] : addPoint();
    point.ownTime = true;
    return point;
}

void PointRecord::readTrackWhen(std::string_view when)
{
    trackPoint(trackWhens++).time = TrimXmlBlanks(when);
}

void PointRecord::readTrackCoord(std::string_view coord)
{
    readTuple(trackPoint(trackCoords++), TrimXmlBlanks(coord), ' ');
}

void PointRecord::readArrayValue(std::size_t column, std::string_view value)
{
    const std::size_t index = arrayValues++;
    if (trackStart + index < pointCount) {
        points[trackStart + index].arrays.emplace_back(column, TrimXmlBlanks(value));
    }
}

} // namespace plexaroute
