// SPDX-License-Identifier: MIT
#include "point_record.h"

#include "coordinates.h"
#include "xml_chars.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plexaroute {
namespace {

// The numbers of a tuple written `separator`-separated, when it has two or three decimal numbers.
bool SplitTuple(std::string_view tuple, char separator, std::array<std::string_view, 3>& numbers, std::size_t& count)
{
    count = 0;
    while (!tuple.empty()) {
        // A piece ends at the next separator or at the end of the text; for example, "1,2,3" gives
        // "1", "2" and "3".
        const std::size_t end = std::min(tuple.find(separator), tuple.size());
        // A fourth piece means more than three numbers, so the tuple is rejected before it can be
        // written past the array.
        if (count == numbers.size()) {
            return false;
        }
        numbers[count++] = tuple.substr(0, end);
        tuple.remove_prefix(std::min(end + 1, tuple.size()));
        // Space-separated tuples may have several blanks between numbers; trimming the rest skips
        // them, so no empty piece is made.
        if (separator == ' ') {
            tuple = TrimXmlBlanks(tuple);
        }
    }
    // AppendTuple decides whether the pieces form a readable tuple; the tuple it appends to check
    // is thrown away.
    CoordinateTuples check;
    return AppendTuple(std::span(numbers.data(), count), check);
}

// A point's cells as values of the spool: its numbers and how many arrays it has, then its texts,
// then each array's column and value.
struct PointHead
{
    // keepPoint copies it into the spool byte for byte and nextPoint copies it back out, so it
    // must stay a plain struct of trivially copyable members.
    std::size_t part, point, arrays;
    bool ownTime;
};

} // namespace

void PointRecord::reset(std::size_t placemarkNumber)
{
    number = placemarkNumber;
    name.clear();
    timestamp.clear();
    description.clear();
    hasName = hasWhen = hasDescription = geometryRead = unreadable = false;
    parts = fieldCount = 0;
    occurrences.restart();
    unreadableText.clear();
    // Zeroing these makes the first newPoint of the next placemark number its point 1.
    m_lastPart = m_lastPoint = 0;
    // fields is left as it is: fieldCount 0 marks every slot unused, and field() clears each slot
    // as it comes into use, so the strings keep their memory.
    m_points.clear();
}

std::string& PointRecord::field(std::size_t column)
{
    if (column >= fields.size()) {
        fields.resize(column + 1);
    }
    // Brings every column up to `column` into use and clears the skipped ones, so a field missing
    // from this placemark writes empty, not the last placemark's value. For example, with
    // fieldCount 2 and column 4, slots 2 to 4 are cleared and fieldCount becomes 5.
    for (; fieldCount <= column; ++fieldCount) {
        fields[fieldCount].clear();
    }
    return fields[column];
}

PointCells& PointRecord::newPoint()
{
    // Numbering restarts at 1 when the part has changed since the last point. For example, part 1
    // gets points 1, 2 and 3; then startPart makes parts 2, and the next point is 1.
    m_lastPoint = m_lastPart == parts ? m_lastPoint + 1 : 1;
    m_lastPart = parts;
    m_point.part = parts;
    m_point.point = m_lastPoint;
    m_point.ownTime = false;
    m_point.time.clear();
    m_point.longitude.clear();
    m_point.latitude.clear();
    m_point.altitude.clear();
    m_point.arrays.clear();
    return m_point;
}

void PointRecord::keepPoint()
{
    const PointHead head{m_point.part, m_point.point, m_point.arrays.size(), m_point.ownTime};
    // The spool holds the head, then the time, longitude, latitude and altitude, then each array's
    // column bytes and value; nextPoint reads them back in exactly this order.
    m_points.append(std::string_view(reinterpret_cast<const char*>(&head), sizeof head));
    for (const std::string* text : {&m_point.time, &m_point.longitude, &m_point.latitude, &m_point.altitude}) {
        m_points.append(*text);
    }
    for (const auto& [column, value] : m_point.arrays) {
        m_points.append(std::string_view(reinterpret_cast<const char*>(&column), sizeof column));
        m_points.append(value);
    }
}

bool PointRecord::nextPoint(PointCells& point)
{
    std::string_view value;
    if (!m_points.next(value)) {
        return false;
    }
    PointHead head;
    // memcpy copies the head out of the spool's bytes without depending on how those bytes are
    // aligned.
    std::memcpy(&head, value.data(), sizeof head);
    point.part = head.part;
    point.point = head.point;
    point.ownTime = head.ownTime;
    for (std::string* text : {&point.time, &point.longitude, &point.latitude, &point.altitude}) {
        // The results of next are not checked here, because keepPoint wrote every one of these
        // values after the head.
        m_points.next(value);
        text->assign(value);
    }
    point.arrays.resize(head.arrays);
    for (auto& [column, array] : point.arrays) {
        m_points.next(value);
        std::memcpy(&column, value.data(), sizeof column);
        m_points.next(value);
        array.assign(value);
    }
    return true;
}

void PointRecord::readTuple(PointCells& point, std::string_view tuple, char separator)
{
    std::array<std::string_view, 3> numbers;
    std::size_t count = 0;
    if (!SplitTuple(tuple, separator, numbers, count)) {
        // Only the first unreadable tuple of the placemark is kept for the notice; the point's
        // numbers stay as newPoint left them, empty.
        if (!unreadable) {
            unreadable = true;
            unreadableText = tuple;
        }
        return;
    }
    point.longitude = numbers[0];
    point.latitude = numbers[1];
    // A tuple of two numbers leaves the altitude empty rather than keeping an earlier one.
    point.altitude = count == 3 ? numbers[2] : std::string_view();
}

void PointRecord::readCoordinates(std::string_view text)
{
    // White space next to a comma belongs to the tuple, so "1, 2" is one tuple.
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // For example, " 1, 2  3,4 " is joined as "1,2 3,4": blanks beside a comma are dropped,
        // other runs of blanks become one space, and leading and trailing blanks are dropped.
        if (IsXmlBlank(text[at])) {
            std::size_t next = at;
            while (next < text.size() && IsXmlBlank(text[next])) {
                ++next;
            }
            const bool besideComma =
                (!joined.empty() && joined.back() == ',') || (next < text.size() && text[next] == ',');
            // The empty check drops leading blanks, and the check against the text's size drops
            // trailing ones.
            if (!besideComma && !joined.empty() && next < text.size()) {
                joined.push_back(' ');
            }
            // The loop's ++at then lands on the first character after the blanks.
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
        readTuple(newPoint(), tuple, ',');
        keepPoint();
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
    // The Location becomes one point of the current part; a value that was not read is written
    // empty.
    PointCells& point = newPoint();
    point.longitude = longitude;
    point.latitude = latitude;
    point.altitude = altitude;
    keepPoint();
}

void PointRecord::startTrack()
{
    // Only the spools in use are cleared; the deque keeps the rest for later tracks.
    m_whens.clear();
    m_coords.clear();
    for (std::size_t i = 0; i < m_arraysUsed; ++i) {
        m_arrays[i].clear();
    }
    m_arraysUsed = 0;
}

void PointRecord::startArray(std::size_t column)
{
    // Adding to a deque does not move the spools already in it.
    if (m_arraysUsed == m_arrays.size()) {
        m_arrays.emplace_back();
        m_arrayColumns.emplace_back();
    }
    m_arrayColumns[m_arraysUsed] = column;
    m_arrays[m_arraysUsed++].clear();
}

void PointRecord::endTrack()
{
    // The track has as many points as the longer of its lists; for example, 3 whens and 2 coords
    // give 3 points, the third with empty numbers.
    const std::size_t points = trackPoints();
    m_whens.rewind();
    m_coords.rewind();
    for (std::size_t i = 0; i < m_arraysUsed; ++i) {
        m_arrays[i].rewind();
    }
    std::string_view value;
    for (std::size_t n = 0; n < points; ++n) {
        PointCells& point = newPoint();
        point.ownTime = true;
        // Once a list runs out, that cell stays empty for the remaining points.
        if (m_whens.next(value)) {
            point.time = TrimXmlBlanks(value);
        }
        if (m_coords.next(value)) {
            readTuple(point, TrimXmlBlanks(value), ' ');
        }
        for (std::size_t i = 0; i < m_arraysUsed; ++i) {
            if (m_arrays[i].next(value)) {
                point.arrays.emplace_back(m_arrayColumns[i], TrimXmlBlanks(value));
            }
        }
        keepPoint();
    }
    // Clears the spools so that the next track reuses their memory.
    startTrack();
}

} // namespace plexaroute
