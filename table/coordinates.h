// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace plexaroute {

// Coordinate tuples in the form Well-Known Text writes them: tuples joined by ", ", the numbers of
// a tuple by one space, every number exactly as the input wrote it.
struct CoordinateTuples
{
    std::string text;
    std::size_t count = 0;       // the number of tuples
    bool allHaveAltitude = true; // every tuple has a third number (true while there is none)

    void clear()
    {
        text.clear();
        count = 0;
        allHaveAltitude = true;
    }
};

// Appends the tuples of a KML `coordinates` text: "lon,lat[,alt]" tuples separated by white space.
// White space after a comma continues the tuple until it has three numbers, and a comma after a
// tuple's third number is dropped, as real files write them. False, with `out` partly filled, for
// anything else: a tuple of one number or of more than three, a stray comma, or text that is not
// a decimal number.
bool ReadCoordinates(std::string_view coordinates, CoordinateTuples& out);

// Appends the tuple of a `gx:coord` text: "lon lat [alt]", the numbers separated by white space.
bool ReadTrackCoordinate(std::string_view coord, CoordinateTuples& out);

// Appends one tuple of two or three numbers, which must be decimal numbers; false otherwise.
bool AppendTuple(std::span<const std::string_view> numbers, CoordinateTuples& out);

} // namespace plexaroute
