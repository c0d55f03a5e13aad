// SPDX-License-Identifier: MIT
#pragma once

#include "table_columns.h"
#include "value_spool.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plexaroute {

// One point of a placemark's geometry, as its row writes it.
struct PointCells
{
    std::size_t part = 0, point = 0; // both from 1
    bool ownTime = false; // its time is its own (a track's `when`, a GPX point's `time`), not the placemark's
    std::string time, longitude, latitude, altitude;
    std::vector<std::pair<std::size_t, std::string>> arrays; // a track's values of this point, by column
};

// What the rows of one placemark are made of, filled in as its elements are read. Its points wait
// in a spool until the placemark ends (its name and fields may come after its geometry), and a
// track's times, coordinates and arrays each in one of their own until the track ends, so that a
// track of any length takes bounded memory. A record is kept for the next placemark once its rows
// are written, so its strings and spools keep their memory.
struct PointRecord
{
    std::size_t number = 0; // of the placemark in the file, from 1
    std::string name, timestamp, description;
    bool hasName = false, hasWhen = false, hasDescription = false;
    bool geometryRead = false; // only the first geometry counts, as in the placemark table
    std::size_t parts = 0;
    std::vector<std::string> fields; // by column after the fixed ones; the first fieldCount are in use
    std::size_t fieldCount = 0;
    FieldOccurrences occurrences;                // of each field, by kind and name
    std::string unnamedField, unnamedFieldValue; // of the open Data without a name: its displayName and value
    std::string longitude, latitude, altitude;   // of the open Model's Location
    bool hasLongitude = false, hasLatitude = false, hasAltitude = false;
    bool unreadable = false; // a tuple cannot be read; only the first is kept
    std::string unreadableText;

    // Empties the record for the placemark numbered `placemarkNumber`.
    void reset(std::size_t placemarkNumber);
    // The value of the field in `column` (counted after the fixed ones), which it brings in use.
    std::string& field(std::size_t column);
    // Starts the next part of the geometry.
    void startPart() { ++parts; }
    // The next point of the current part, numbered after the part's last, to fill in and keep.
    PointCells& newPoint();
    PointCells& openPoint() { return m_point; }
    void keepPoint();
    // Hands the kept points back in order: rewindPoints, then nextPoint until it gives false.
    void rewindPoints() { m_points.rewind(); }
    bool nextPoint(PointCells& point);
    // A Model's Location starts; at its end, its longitude, latitude and altitude are a point.
    void clearLocation();
    void endLocation();

    // Keeps a point for each tuple of a `coordinates` text: white space around commas is dropped,
    // then each piece between white space is one tuple; a piece that is not two or three numbers
    // gives a point whose numbers are empty.
    void readCoordinates(std::string_view text);

    // A track: its `when`s and `coord`s, paired in order at its end, and its arrays of values, the
    // n-th value of each on the n-th point.
    void startTrack();
    void readTrackWhen(std::string_view when) { m_whens.append(when); }
    void readTrackCoord(std::string_view coord) { m_coords.append(coord); }
    void startArray(std::size_t column);
    void readArrayValue(std::string_view value) { m_arrays[m_arraysUsed - 1].append(value); }
    std::size_t trackWhens() const { return m_whens.size(); }
    std::size_t trackCoords() const { return m_coords.size(); }
    std::size_t trackPoints() const { return std::max(trackWhens(), trackCoords()); }
    std::size_t arrayValues() const { return m_arrays[m_arraysUsed - 1].size(); }
    // Keeps the track's points.
    void endTrack();

private:
    // Sets the point's numbers from `tuple`, its numbers `separator`-separated, or notes it cannot be read.
    void readTuple(PointCells& point, std::string_view tuple, char separator);

    PointCells m_point; // the point being filled in
    std::size_t m_lastPart = 0, m_lastPoint = 0;
    ValueSpool m_points; // each kept point as its cells, one value each
    ValueSpool m_whens, m_coords;
    std::deque<ValueSpool> m_arrays; // of the open track, the first m_arraysUsed in use
    std::vector<std::size_t> m_arrayColumns;
    std::size_t m_arraysUsed = 0;
};

} // namespace plexaroute
