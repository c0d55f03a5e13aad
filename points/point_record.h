// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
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

// What the rows of one placemark are made of, filled in as its elements are read. A record is
// kept for the next placemark once its rows are written, so its strings keep their memory.
struct PointRecord
{
    std::size_t number = 0; // of the placemark in the file, from 1
    std::string name, timestamp, description;
    bool hasName = false, hasWhen = false, hasDescription = false;
    bool geometryRead = false; // only the first geometry counts, as in the placemark table
    std::size_t parts = 0;
    std::vector<PointCells> points; // the first pointCount are in use
    std::size_t pointCount = 0;
    std::vector<std::string> fields; // by column after the fixed ones; the first fieldCount are in use
    std::size_t fieldCount = 0;
    std::unordered_map<std::string, unsigned> occurrences; // of each field, by kind and name
    std::string unnamedField, unnamedFieldValue;           // of the open Data without a name: its displayName and value
    std::string longitude, latitude, altitude;             // of the open Model's Location
    bool hasLongitude = false, hasLatitude = false, hasAltitude = false;
    bool unreadable = false; // a tuple cannot be read; only the first is kept
    std::string unreadableText;

    // The open track: where its points start, how many `when`s and coordinates it has had.
    std::size_t trackStart = 0, trackWhens = 0, trackCoords = 0;
    std::size_t arrayValues = 0; // of the open SimpleArrayData

    // Empties the record for the placemark numbered `placemarkNumber`.
    void reset(std::size_t placemarkNumber);
    // The value of the field in `column` (counted after the fixed ones), which it brings in use.
    std::string& field(std::size_t column);
    // A new point of the current part, numbered after the part's last.
    PointCells& addPoint();
    // Starts the next part of the geometry.
    void startPart() { ++parts; }
    // A Model's Location starts; at its end, its longitude, latitude and altitude are a point.
    void clearLocation();
    void endLocation();

    // Adds a point for each tuple of a `coordinates` text: white space around commas is dropped,
    // then each piece between white space is one tuple; a piece that is not two or three numbers
    // gives a point whose numbers are empty.
    void readCoordinates(std::string_view text);
    // The track's `when` or `coord`, paired in order with the other kind.
    void readTrackWhen(std::string_view when);
    void readTrackCoord(std::string_view coord);
    // The next value of a track's array in `column`.
    void readArrayValue(std::size_t column, std::string_view value);

private:
    // Sets the point's numbers from `tuple`, its numbers `separator`-separated, or notes it cannot be read.
    void readTuple(PointCells& point, std::string_view tuple, char separator);
    PointCells& trackPoint(std::size_t index);
};

} // namespace plexaroute
