// SPDX-License-Identifier: MIT
#include "geometry_wkt.h"

#include <array>
#include <utility>

namespace plexaroute {
namespace {

// GeometryTypeOf compares local names with these exactly and case-sensitively, so "point" or
// "gx:Track" do not match.
constexpr std::array<std::pair<std::string_view, GeometryType>, 8> kGeometryNames = {{
    {"Point", GeometryType::Point},
    {"LineString", GeometryType::LineString},
    {"LinearRing", GeometryType::LinearRing},
    {"Polygon", GeometryType::Polygon},
    {"MultiGeometry", GeometryType::MultiGeometry},
    {"Model", GeometryType::Model},
    {"Track", GeometryType::Track},
    {"MultiTrack", GeometryType::MultiTrack},
}};

// Model is written as a point; LineString, LinearRing and Track all fall through to LINESTRING.
std::string_view Keyword(GeometryType type)
{
    switch (type) {
    case GeometryType::Point:
    case GeometryType::Model:
        return "POINT";
    case GeometryType::Polygon:
        return "POLYGON";
    case GeometryType::MultiGeometry:
        return "GEOMETRYCOLLECTION";
    case GeometryType::MultiTrack:
        return "MULTILINESTRING";
    default:
        return "LINESTRING";
    }
}

// Whether the children of a geometry are written with their own keyword (a collection's members)
// or as bare coordinate lists (a polygon's rings, a multi-track's tracks).
bool ChildrenTagged(GeometryType type)
{
    // Only a MultiGeometry's children carry a keyword, e.g. "GEOMETRYCOLLECTION (POINT (1 2),
    // LINESTRING (1 2, 3 4))", while a polygon's rings are written as "POLYGON ((…), (…))".
    return type == GeometryType::MultiGeometry;
}

} // namespace

std::optional<GeometryType> GeometryTypeOf(std::string_view localName)
{
    for (const auto& [name, type] : kGeometryNames) {
        if (name == localName) {
            return type;
        }
    }
    return std::nullopt;
}

void GeometryWkt::clear()
{
    // The nodes are kept for the next geometry: resetting the count is enough, because open()
    // resets every field of a reused node.
    m_count = 0;
    m_open = kNone;
}

void GeometryWkt::open(GeometryType type, bool outerRing)
{
    // The vector grows only when all slots are in use; otherwise the slot left by an earlier
    // geometry is reused.
    if (m_count == m_nodes.size()) {
        m_nodes.emplace_back();
    }
    const std::size_t index = m_count++;
    Node& node = m_nodes[index];
    node.type = type;
    node.outerRing = outerRing;
    node.located = false;
    node.parent = m_open;
    node.firstChild = node.lastChild = node.nextSibling = kNone;
    node.tuples.clear();
    // The new node is linked as the last child of the open node, so siblings keep the order they
    // were opened in; then it becomes the open node itself.
    if (m_open != kNone) {
        Node& parent = m_nodes[m_open];
        if (parent.lastChild == kNone) {
            parent.firstChild = index;
        } else {
            m_nodes[parent.lastChild].nextSibling = index;
        }
        parent.lastChild = index;
    }
    m_open = index;
}

void GeometryWkt::close()
{
    // Closing the root returns m_open to kNone, since the root was opened with nothing open;
    // close, tuples and markLocated all need an open node.
    m_open = m_nodes[m_open].parent;
}

CoordinateTuples& GeometryWkt::tuples()
{
    return m_nodes[m_open].tuples;
}

void GeometryWkt::markLocated()
{
    m_nodes[m_open].located = true;
}

bool GeometryWkt::isUnlocatedModel() const
{
    // The root is always node 0, the first one opened after clear().
    return !empty() && type() == GeometryType::Model && !m_nodes.front().located;
}

const CoordinateTuples* GeometryWkt::pointTuples() const
{
    if (empty() || (type() != GeometryType::Point && type() != GeometryType::Model)) {
        return nullptr;
    }
    return &m_nodes.front().tuples;
}

void GeometryWkt::writeWkt(std::string& out) const
{
    std::size_t tuples = 0;
    bool allHaveAltitude = true;
    // Z is decided once for the whole tree: it is written only when there is at least one tuple
    // and every written node has altitudes, so all parts share one dimension.
    countTuples(0, tuples, allHaveAltitude);
    writeNode(0, tuples > 0 && allHaveAltitude, true, out);
}

std::vector<std::size_t> GeometryWkt::writtenChildren(const Node& node) const
{
    std::vector<std::size_t> children;
    std::size_t outer = kNone;
    for (std::size_t child = node.firstChild; child != kNone; child = m_nodes[child].nextSibling) {
        // The first outer ring is moved to the front: children inner A, outer B, inner C are
        // written B, A, C.
        if (node.type == GeometryType::Polygon && m_nodes[child].outerRing) {
            if (outer == kNone) {
                outer = child; // a second outer boundary is not KML, and not written
            }
        } else {
            children.push_back(child);
        }
    }
    if (outer != kNone) {
        children.insert(children.begin(), outer);
    }
    return children;
}

void GeometryWkt::countTuples(std::size_t index, std::size_t& tuples, bool& allHaveAltitude) const
{
    const Node& node = m_nodes[index];
    tuples += node.tuples.count;
    allHaveAltitude = allHaveAltitude && node.tuples.allHaveAltitude;
    // Only written children count, so a dropped second outer ring changes neither the count nor
    // the Z decision.
    for (const std::size_t child : writtenChildren(node)) {
        countTuples(child, tuples, allHaveAltitude);
    }
}

void GeometryWkt::writeNode(std::size_t index, bool withZ, bool tagged, std::string& out) const
{
    const Node& node = m_nodes[index];
    std::size_t tuples = 0;
    bool allHaveAltitude = true;
    // The subtree is counted again to tell whether it is empty: a polygon without tuples is
    // written "POLYGON EMPTY", and an untagged empty ring just "EMPTY".
    countTuples(index, tuples, allHaveAltitude);
    if (tagged) {
        out.append(Keyword(node.type));
        out.append(tuples == 0 ? " " : withZ ? " Z " : " ");
    }
    if (tuples == 0) {
        out.append("EMPTY");
        return;
    }
    out.push_back('(');
    // A leaf writes its own tuples; a node with children writes its written children, separated by
    // ", ".
    if (node.firstChild == kNone) {
        writeTuples(node.tuples, withZ, out);
    } else {
        bool first = true;
        for (const std::size_t child : writtenChildren(node)) {
            out.append(first ? "" : ", ");
            first = false;
            writeNode(child, withZ, ChildrenTagged(node.type), out);
        }
    }
    out.push_back(')');
}

void GeometryWkt::writeTuples(const CoordinateTuples& tuples, bool withZ, std::string& out)
{
    if (withZ) {
        // With Z the stored text already has three numbers per tuple and is copied as it stands.
        out.append(tuples.text);
        return;
    }
    // Numbers hold neither blanks nor commas: a tuple ends at ", ", its numbers at ' '.
    const std::string_view text = tuples.text;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(", ", start);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view tuple = text.substr(start, end - start);
        // The cut falls at the second blank: "1 2 3" gives "1 2". In "1 2" there is no second
        // blank, so npos keeps the whole tuple.
        const std::size_t second = tuple.find(' ', tuple.find(' ') + 1);
        out.append(tuple.substr(0, second));
        if (end < text.size()) {
            out.append(", ");
        }
        // Skips the ", "; after the last tuple, end equals the size and start passes it, ending
        // the loop.
        start = end + 2;
    }
}

} // namespace plexaroute
