// SPDX-License-Identifier: MIT
#include "placemark_record.h"

#include "utf8.h"
#include "xml_chars.h"

#include <array>
#include <span>

namespace plexaroute {
namespace {

constexpr std::size_t kQuotedTextLimit = 200; // bytes of coordinate text quoted in a notice

// Coordinate text as a notice quotes it: on one line, and cut short when long.
std::string Excerpt(std::string_view text)
{
    // Trimming comes first, so blanks at the ends are dropped rather than turned into spaces; tabs
    // and line ends inside become single spaces, keeping the notice on one line.
    std::string excerpt(TrimXmlBlanks(text));
    for (char& c : excerpt) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    // Text of exactly 200 bytes is kept whole. Longer text is cut to the length Utf8CutLength
    // gives for the limit, and the appended "..." shows the cut.
    if (excerpt.size() > kQuotedTextLimit) {
        excerpt.resize(Utf8CutLength(excerpt, kQuotedTextLimit));
        excerpt.append("...");
    }
    return excerpt;
}

void MarkUnreadable(PlacemarkRecord& record, std::string_view coordinateText)
{
    // Only the first failure is quoted. Later unreadable coordinates of the same placemark leave
    // the excerpt as it is.
    if (!record.unreadable) {
        record.unreadable = true;
        record.unreadableText = Excerpt(coordinateText);
    }
}

} // namespace

void PlacemarkRecord::reset(std::size_t placemarkNumber)
{
    number = placemarkNumber;
    done = false;
    for (std::string* value : {&folder, &name, &description, &timestamp, &begin, &end, &id, &styleUrl, &trackBegin,
                               &trackEnd, &unreadableText}) {
        value->clear();
    }
    hasName = hasDescription = hasWhen = hasBegin = hasEnd = hasStyleUrl = false;
    hasTimePrimitive = hasTrackTime = false;
    ownStyle.clear();
    clearLocation();
    geometryState = GeometryState::None;
    geometry.clear();
    gpxElement = {};
    unreadable = false;
    // Fields past fieldCount were not brought in use since the last reset, so clearing stops there
    // and the vector keeps its size and strings.
    for (std::size_t i = 0; i < fieldCount; ++i) {
        fields[i].clear();
    }
    fieldCount = 0;
    occurrences.restart();
}

void PlacemarkRecord::clearLocation()
{
    longitude.clear();
    latitude.clear();
    altitude.clear();
    hasLongitude = hasLatitude = hasAltitude = false;
}

void PlacemarkRecord::readCoordinates(std::string_view text, GeometryType type)
{
    // After the first failure the placemark's tuples are no longer extended.
    if (unreadable) {
        return;
    }
    CoordinateTuples& tuples = geometry.tuples();
    // A point is one tuple; more make its three number columns meaningless.
    if (!ReadCoordinates(text, tuples) || (type == GeometryType::Point && tuples.count > 1)) {
        MarkUnreadable(*this, text);
    }
}

void PlacemarkRecord::readTrackCoordinate(std::string_view text)
{
    if (!unreadable && !ReadTrackCoordinate(text, geometry.tuples())) {
        MarkUnreadable(*this, text);
    }
}

void PlacemarkRecord::endLocation()
{
    // The geometry is marked located before the unreadable check, so it is marked even when the
    // numbers are not added.
    geometry.markLocated();
    if (unreadable) {
        return;
    }
    std::array<std::string_view, 3> numbers = {longitude, latitude, altitude};
    // With no altitude only two numbers go in the span. For example, longitude "10" and latitude
    // "50" give a two-number tuple, and a failure quotes "10,50".
    const std::size_t count = altitude.empty() ? 2 : 3;
    if (!AppendTuple(std::span(numbers.data(), count), geometry.tuples())) {
        MarkUnreadable(*this, longitude + "," + latitude + (altitude.empty() ? "" : "," + altitude));
    }
}

} // namespace plexaroute
