// SPDX-License-Identifier: MIT
#pragma once

#include "geometry_wkt.h"
#include "style_table.h"
#include "table_columns.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// What one placemark's row is made of, filled in as its elements are read. A record is kept for
// the next placemark once its row is written, so its strings keep their memory.
struct PlacemarkRecord
{
    enum class GeometryState
    {
        None,
        Reading,
        Read // only the first geometry counts
    };

    std::size_t number = 0; // of the placemark in the file, from 1
    bool done = false;      // its end tag was read
    std::string folder, name, description, timestamp, begin, end, id, styleUrl;
    bool hasName = false, hasDescription = false, hasWhen = false, hasBegin = false, hasEnd = false,
         hasStyleUrl = false;
    bool hasTimePrimitive = false;    // a TimeStamp or TimeSpan
    std::string trackBegin, trackEnd; // the first and the last `when` of its tracks
    bool hasTrackTime = false;
    StyleParts ownStyle; // of its own Style
    GeometryState geometryState = GeometryState::None;
    GeometryWkt geometry;
    std::string_view gpxElement;               // of a GPX waypoint, route or track: its name, in the geometry column
    std::string longitude, latitude, altitude; // of a Model's Location
    bool hasLongitude = false, hasLatitude = false, hasAltitude = false;
    bool unreadable = false; // its coordinates cannot be read; only the first such text is kept
    std::string unreadableText;
    std::vector<std::string> fields; // by column after the fixed ones; the first fieldCount are in use
    std::size_t fieldCount = 0;
    FieldOccurrences occurrences;                // of each field, by kind and name
    std::string unnamedField, unnamedFieldValue; // of the open Data without a name: its displayName and value

    // Empties the record for the placemark numbered `placemarkNumber`.
    void reset(std::size_t placemarkNumber);
    // Forgets a Location read before, as of an earlier Model in the same MultiGeometry.
    void clearLocation();
    // The value of the field in `column` (counted after the fixed columns), which it brings in use.
    std::string& field(std::size_t column)
    {
        if (column >= fields.size()) {
            fields.resize(column + 1);
        }
        fieldCount = std::max(fieldCount, column + 1);
        return fields[column];
    }

    // Appends the tuples of a `coordinates` element of the innermost open geometry, of type `type`.
    void readCoordinates(std::string_view text, GeometryType type);
    // Appends the tuple of a Track's `coord` element.
    void readTrackCoordinate(std::string_view text);
    // At the end of a Location: its longitude, latitude and altitude are the Model's tuple.
    void endLocation();
};

} // namespace plexaroute
