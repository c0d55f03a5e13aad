// SPDX-License-Identifier: MIT
#pragma once

#include "coordinates.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// The KML geometries, by the local name of their element.
enum class GeometryType : unsigned char
{
    Point,
    LineString,
    LinearRing,
    Polygon,
    MultiGeometry,
    Model,
    Track,
    MultiTrack
};

// The geometry an element of this local name starts, if any.
std::optional<GeometryType> GeometryTypeOf(std::string_view localName);
// The local name of a geometry's element.
std::string_view GeometryName(GeometryType type);

// What an element inside a geometry is to every table form: where the geometry's points are.
enum class GeometryPart : unsigned char
{
    Other,
    Coordinates, // of a Point, LineString or LinearRing
    OuterBoundary,
    InnerBoundary,
    Member,     // a geometry of a MultiGeometry, or a Track of a MultiTrack: `member` is its type
    TrackCoord, // a Track's coord
    TrackWhen,  // a Track's when
    Location    // a Model's
};
struct GeometryChild
{
    GeometryPart part = GeometryPart::Other;
    GeometryType member = GeometryType::Point;
};
// What the element `localName` is inside a geometry of type `parent`.
GeometryChild GeometryChildOf(GeometryType parent, std::string_view localName);

// What makes a geometry that was read impossible to write as Well-Known Text.
enum class GeometryFault : unsigned char
{
    None,
    ShortRing,      // a polygon's ring has fewer than four tuples once closed
    NoOuterBoundary // a polygon has rings, none of them its outer boundary
};

// One placemark's geometry as it is read, element by element, written out as Well-Known Text:
// a Point, a LineString or LinearRing (LINESTRING), a Polygon with its outer ring first and every
// ring closed, a MultiGeometry (MULTIPOINT, MULTILINESTRING or MULTIPOLYGON when its parts, nested
// collections flattened, are all of one kind, else GEOMETRYCOLLECTION, nested when nested), a Track
// (LINESTRING), a MultiTrack (MULTILINESTRING), a Model (POINT at its Location). " Z" follows every
// keyword when every tuple of the whole geometry has an altitude; a geometry without tuples is
// "<TYPE> EMPTY". Numbers are written as plain decimals (AppendPlainNumbers).
class GeometryWkt
{
public:
    // Forgets the geometry read so far, keeping the memory for the next one.
    void clear();

    // Opens a geometry inside the open one, or the whole geometry when none is open. `outerRing`
    // marks the LinearRing of a Polygon's outer boundary.
    void open(GeometryType type, bool outerRing = false);
    void close();
    // The tuples of the innermost open geometry, to append to.
    CoordinateTuples& tuples();
    // For a Model: its Location was read; a Model without one has no point.
    void markLocated();

    bool empty() const { return m_count == 0; }
    GeometryType type() const { return m_nodes.front().type; }
    // The whole geometry is a Model without a Location.
    bool isUnlocatedModel() const;
    // The first fault of the geometry read so far that keeps it from being written.
    GeometryFault fault() const { return m_fault; }
    // The tuples of the whole geometry when it is a single Point or Model, else nullptr.
    const CoordinateTuples* pointTuples() const;

    // Appends the Well-Known Text of the whole geometry, which has no fault.
    void writeWkt(std::string& out) const;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // What a part of a collection is, once nested collections are flattened.
    enum class PartKind : unsigned char
    {
        NotAPart, // a collection, or a polygon's ring
        Point,
        Line,
        Polygon
    };

    struct Node
    {
        GeometryType type;
        bool outerRing;
        bool located;
        bool written; // false for a Polygon's second outer ring, which is not KML
        std::size_t parent;
        std::size_t firstChild;
        std::size_t lastChild;
        std::size_t nextSibling;
        std::size_t outerChild;     // of a Polygon: its outer ring
        std::size_t tuplesWithin;   // of it and every written geometry within it, known once closed
        bool allWithinHaveAltitude; // likewise
        CoordinateTuples tuples;
    };

    void checkPolygon(const Node& polygon);
    PartKind partKind(std::size_t index) const;
    // The kind every part of the whole MultiGeometry shares, NotAPart when they differ or there are none.
    PartKind sharedPartKind() const;
    // Appends the Well-Known Text of one geometry, its keyword first when `tagged`.
    void writeGeometry(std::size_t index, bool withZ, bool tagged, std::string& out) const;
    // The written children of a node in order, a Polygon's outer ring first: the first, and the one after `child`.
    std::size_t firstWritten(const Node& node) const;
    std::size_t nextWritten(const Node& node, std::size_t child) const;
    // Writes the start of a geometry; true when its parts are still to be written, then its ")".
    bool writeStart(std::size_t index, bool withZ, bool tagged, std::string& out) const;
    static void writeTuples(const CoordinateTuples& tuples, bool withZ, std::string& out);

    std::vector<Node> m_nodes; // the first m_count are in use; the rest keep their memory
    std::size_t m_count = 0;
    std::size_t m_open = kNone;
    GeometryFault m_fault = GeometryFault::None;
};

} // namespace plexaroute
