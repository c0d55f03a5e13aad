// SPDX-License-Identifier: MIT
#include "geometry_wkt.h"

#include <array>
#include <utility>

namespace plexaroute {
namespace {

// Maps each KML local name to its geometry type; GeometryTypeOf and GeometryName both search it in
// order, comparing names exactly and with case.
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

// The WKT keyword of a geometry written with its own keyword. A Model is written as its point, and
// LineString, LinearRing and Track all take the default LINESTRING. A MultiTrack is
// MULTILINESTRING because its Tracks are written as bare coordinate lists.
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

std::string_view GeometryName(GeometryType type)
{
    for (const auto& [name, named] : kGeometryNames) {
        if (named == type) {
            return name;
        }
    }
    return {};
}

// Breaking out of the switch gives part Other. Only a Member result sets `member`; every other
// result leaves its default, Point.
GeometryChild GeometryChildOf(GeometryType parent, std::string_view localName)
{
    switch (parent) {
    case GeometryType::Point:
    case GeometryType::LineString:
    case GeometryType::LinearRing:
        return {localName == "coordinates" ? GeometryPart::Coordinates : GeometryPart::Other};
    case GeometryType::Polygon:
        return {localName == "outerBoundaryIs"   ? GeometryPart::OuterBoundary
                : localName == "innerBoundaryIs" ? GeometryPart::InnerBoundary
                                                 : GeometryPart::Other};
    case GeometryType::MultiGeometry:
        // Any geometry element is a member of a MultiGeometry, nested MultiGeometries included.
        if (const std::optional<GeometryType> member = GeometryTypeOf(localName)) {
            return {GeometryPart::Member, *member};
        }
        break;
    case GeometryType::MultiTrack:
        if (localName == "Track") {
            return {GeometryPart::Member, GeometryType::Track};
        }
        break;
    case GeometryType::Track:
        return {localName == "coord"  ? GeometryPart::TrackCoord
                : localName == "when" ? GeometryPart::TrackWhen
                                      : GeometryPart::Other};
    case GeometryType::Model:
        return {localName == "Location" ? GeometryPart::Location : GeometryPart::Other};
    }
    return {};
}

// The nodes are not freed: open reuses each slot and resets every field, so a slot's earlier
// contents never leak into the next geometry.
void GeometryWkt::clear()
{
    m_count = 0;
    m_open = kNone;
    m_fault = GeometryFault::None;
}

void GeometryWkt::open(GeometryType type, bool outerRing)
{
    // A new slot is added only when every existing one is in use.
    if (m_count == m_nodes.size()) {
        m_nodes.emplace_back();
    }
    const std::size_t index = m_count++;
    Node& node = m_nodes[index];
    node.type = type;
    node.outerRing = outerRing;
    node.located = false;
    node.written = true;
    // A node opened while none is open becomes a root. Nodes are stored in the order they are
    // opened, so the array is in document order with each parent before its descendants.
    node.parent = m_open;
    node.firstChild = node.lastChild = node.nextSibling = node.outerChild = kNone;
    node.tuplesWithin = 0;
    node.allWithinHaveAltitude = true;
    node.tuples.clear();
    if (m_open != kNone) {
        Node& parent = m_nodes[m_open];
        if (parent.lastChild == kNone) {
            parent.firstChild = index;
        } else {
            m_nodes[parent.lastChild].nextSibling = index;
        }
        parent.lastChild = index;
        // Only the first outer ring of a polygon is written. A later one stays linked as a child
        // but has written false, and the parent's outerChild keeps the first.
        if (outerRing) {
            node.written = parent.outerChild == kNone;
            parent.outerChild = node.written ? index : parent.outerChild;
        }
    }
    m_open = index;
}

void GeometryWkt::close()
{
    // Precondition: a geometry is open.
    Node& node = m_nodes[m_open];
    const bool polygonRing = node.parent != kNone && m_nodes[node.parent].type == GeometryType::Polygon;
    // A ring is closed at its own close, which comes before its polygon's close, so checkPolygon
    // counts the tuples of closed rings.
    if (polygonRing && node.written) {
        CloseRing(node.tuples);
    }
    if (node.type == GeometryType::Polygon) {
        checkPolygon(node);
    }
    // The children have already added their sums by this point, so adding the node's own tuples
    // completes its totals.
    node.tuplesWithin += node.tuples.count;
    node.allWithinHaveAltitude = node.allWithinHaveAltitude && node.tuples.allHaveAltitude;
    m_open = node.parent;
    // An unwritten ring adds nothing to its parent. Its tuples and their altitudes therefore
    // affect neither the EMPTY test nor the Z test.
    if (m_open != kNone && node.written) {
        Node& parent = m_nodes[m_open];
        parent.tuplesWithin += node.tuplesWithin;
        parent.allWithinHaveAltitude = parent.allWithinHaveAltitude && node.allWithinHaveAltitude;
    }
}

// A polygon without tuples is an empty one; one with tuples needs an outer ring, and every ring four tuples.
void GeometryWkt::checkPolygon(const Node& polygon)
{
    // A fault found earlier is kept: once one is set, later polygons are not checked.
    if (polygon.tuplesWithin == 0 || m_fault != GeometryFault::None) {
        return;
    }
    if (polygon.outerChild == kNone) {
        m_fault = GeometryFault::NoOuterBoundary;
    }
    for (std::size_t ring = polygon.firstChild; ring != kNone; ring = m_nodes[ring].nextSibling) {
        // Unwritten rings are skipped. For example, a closed ring of three tuples sets ShortRing.
        if (m_nodes[ring].written && m_nodes[ring].tuples.count < 4) {
            m_fault = GeometryFault::ShortRing;
        }
    }
}

CoordinateTuples& GeometryWkt::tuples()
{
    // Precondition: a geometry is open.
    return m_nodes[m_open].tuples;
}

void GeometryWkt::markLocated()
{
    m_nodes[m_open].located = true;
}

bool GeometryWkt::isUnlocatedModel() const
{
    // Node 0 is the whole geometry.
    return !empty() && type() == GeometryType::Model && !m_nodes.front().located;
}

const CoordinateTuples* GeometryWkt::pointTuples() const
{
    if (empty() || (type() != GeometryType::Point && type() != GeometryType::Model)) {
        return nullptr;
    }
    return &m_nodes.front().tuples;
}

// A LinearRing inside a Polygon is not a part, because its polygon is the part. A standalone
// LinearRing counts as a line. MultiGeometry and MultiTrack nodes are NotAPart, so only their
// descendants count, which is what flattens nested collections.
GeometryWkt::PartKind GeometryWkt::partKind(std::size_t index) const
{
    const Node& node = m_nodes[index];
    switch (node.type) {
    case GeometryType::Point:
    case GeometryType::Model:
        return PartKind::Point;
    case GeometryType::Polygon:
        return PartKind::Polygon;
    case GeometryType::LineString:
    case GeometryType::Track:
        return PartKind::Line;
    case GeometryType::LinearRing:
        return node.parent != kNone && m_nodes[node.parent].type == GeometryType::Polygon ? PartKind::NotAPart
                                                                                          : PartKind::Line;
    default:
        return PartKind::NotAPart;
    }
}

GeometryWkt::PartKind GeometryWkt::sharedPartKind() const
{
    PartKind shared = PartKind::NotAPart;
    // The loop starts after the root and visits every descendant at any depth. For example, a
    // Point and a Polygon give NotAPart, and the whole is written as a GEOMETRYCOLLECTION.
    for (std::size_t index = 1; index < m_count; ++index) {
        const PartKind kind = partKind(index);
        if (kind != PartKind::NotAPart && shared != PartKind::NotAPart && kind != shared) {
            return PartKind::NotAPart;
        }
        shared = kind == PartKind::NotAPart ? shared : kind;
    }
    return shared;
}

void GeometryWkt::writeWkt(std::string& out) const
{
    const Node& root = m_nodes.front();
    // Z is decided once for the whole geometry. A geometry with no tuples never gets Z.
    const bool withZ = root.tuplesWithin > 0 && root.allWithinHaveAltitude;
    const PartKind shared = root.type == GeometryType::MultiGeometry ? sharedPartKind() : PartKind::NotAPart;
    if (shared == PartKind::NotAPart) {
        writeGeometry(0, withZ, true, out);
        return;
    }
    // Parts of a MULTI form are written untagged, so their keyword is omitted and only their
    // coordinate lists appear.
    out.append(shared == PartKind::Point  ? "MULTIPOINT"
               : shared == PartKind::Line ? "MULTILINESTRING"
                                          : "MULTIPOLYGON");
    if (root.tuplesWithin == 0) {
        out.append(" EMPTY");
        return;
    }
    out.append(withZ ? " Z (" : " (");
    const char* separator = "";
    // The nodes are in document order, so the parts of nested collections are written in the order
    // they were read.
    for (std::size_t index = 1; index < m_count; ++index) {
        if (partKind(index) == shared) {
            out.append(separator);
            writeGeometry(index, withZ, false, out);
            separator = ", ";
        }
    }
    out.push_back(')');
}

// Example: a Polygon with outer ring A and inner ring B. writeStart writes "POLYGON (" and the
// polygon is pushed with A as its next child. A is then written as "(…)" and B as ", (…)". With no
// child left, ")" is written and the polygon is popped.
void GeometryWkt::writeGeometry(std::size_t index, bool withZ, bool tagged, std::string& out) const
{
    // Geometries nest as deep as the document does: an explicit stack, not recursion.
    struct Open
    {
        std::size_t node;
        std::size_t next; // the next part to write, kNone when all are written
        bool first;
    };
    std::vector<Open> open;
    if (writeStart(index, withZ, tagged, out)) {
        open.push_back({index, firstWritten(m_nodes[index]), true});
    }
    while (!open.empty()) {
        // A copy, because open.back() is reassigned below and push_back may reallocate the vector.
        const Open step = open.back();
        if (step.next == kNone) {
            out.push_back(')');
            open.pop_back();
            continue;
        }
        const Node& node = m_nodes[step.node];
        // The parent advances before its child is started, so the parent resumes at the following
        // child once the child's entry is popped.
        open.back() = {step.node, nextWritten(node, step.next), false};
        out.append(step.first ? "" : ", ");
        if (writeStart(step.next, withZ, ChildrenTagged(node.type), out)) {
            open.push_back({step.next, firstWritten(m_nodes[step.next]), true});
        }
    }
}

std::size_t GeometryWkt::firstWritten(const Node& node) const
{
    // A Polygon's outer ring comes first even when inner rings appear before it in the document.
    return node.outerChild != kNone ? node.outerChild : nextWritten(node, kNone);
}

std::size_t GeometryWkt::nextWritten(const Node& node, std::size_t child) const
{
    // After the outer ring, the search restarts from the first child, and every outer ring is
    // skipped. For children I1, O, I2 the order is O, I1, I2.
    std::size_t next = child == kNone || child == node.outerChild ? node.firstChild : m_nodes[child].nextSibling;
    while (next != kNone && m_nodes[next].outerRing) {
        next = m_nodes[next].nextSibling;
    }
    return next;
}

bool GeometryWkt::writeStart(std::size_t index, bool withZ, bool tagged, std::string& out) const
{
    const Node& node = m_nodes[index];
    // A tagged empty geometry reads "POINT EMPTY", with no Z. An untagged empty one is just
    // "EMPTY".
    if (tagged) {
        out.append(Keyword(node.type));
        out.append(node.tuplesWithin == 0 ? " " : withZ ? " Z " : " ");
    }
    if (node.tuplesWithin == 0) {
        out.append("EMPTY");
        return false;
    }
    out.push_back('(');
    // A node without children holds its own tuples, so it is written and closed here, and false is
    // returned.
    if (node.firstChild == kNone) {
        writeTuples(node.tuples, withZ, out);
        out.push_back(')');
        return false;
    }
    return true;
}

void GeometryWkt::writeTuples(const CoordinateTuples& tuples, bool withZ, std::string& out)
{
    // Plain text that keeps altitudes needs no change and is copied whole.
    if (withZ && tuples.plainNumbers) {
        out.append(tuples.text);
        return;
    }
    // Numbers hold neither blanks nor commas: a tuple ends at ", ", its numbers at ' '.
    const std::string_view text = tuples.text;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(", ", start);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view tuple = text.substr(start, end - start);
        // Without Z, each tuple is cut at its second blank, so "1.5 2 30" becomes "1.5 2". If
        // there is no second blank, the search returns npos and the whole tuple is kept. If there
        // is no blank at all, npos + 1 wraps to 0 and the whole tuple is still kept.
        const std::string_view written = withZ ? tuple : tuple.substr(0, tuple.find(' ', tuple.find(' ') + 1));
        if (tuples.plainNumbers) {
            out.append(written);
        } else {
            AppendPlainNumbers(written, out);
        }
        if (end < text.size()) {
            out.append(", ");
        }
        // This skips the ", ". After the last tuple, end equals the text's size, so start goes
        // past it and the loop ends.
        start = end + 2;
    }
}

} // namespace plexaroute
