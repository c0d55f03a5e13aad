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
    bool plainNumbers = true;    // every number is plain decimal as AppendPlainNumbers writes it

    void clear()
    {
        text.clear();
        count = 0;
        allHaveAltitude = true;
        plainNumbers = true;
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

// Appends numbers separated by one space as plain decimals, which every Well-Known Text reader
// takes: without a '+', without zeros before the first digit of the integer part ("008.5" is
// "8.5"), with a 0 before a leading point (".5" is "0.5"); an exponent stays as written.
void AppendPlainNumbers(std::string_view numbers, std::string& out);

// Closes a polygon's ring: appends its first tuple when the last differs from it as numbers
// (altitude included when either has one).
void CloseRing(CoordinateTuples& ring);

} // namespace plexaroute
