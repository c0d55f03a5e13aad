// SPDX-License-Identifier: MIT
#pragma once

#include "csv_field.h"
#include "geometry_wkt.h"
#include "xml_events.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plexaroute {

// Receives the rows of a table as each is complete: its fields quoted and joined, without the
// line end, and how many fields it holds (a row ends before the columns added after it).
class TableRowSink
{
public:
    virtual ~TableRowSink() = default;
    // Throws WriteFailure when the row cannot be kept.
    virtual void row(std::string_view fields, std::size_t columns) = 0;
    // Forgets every row kept so far: the table is being made again from the start.
    virtual void clear() = 0;
};

// Builds one row per placemark (an element named Placemark, in any namespace, at any depth) from
// the events of a document: its folder path, name, description, times, geometry with its point
// and Well-Known Text, and one column per ExtendedData field. Rows go out in the order of their
// start tags; the header is known only after the last event. Memory is bounded by the largest
// placemark and the number of distinct fields. A folder's name is read where KML puts it, before
// the folder's features: a name written after a placemark is not in that placemark's folder path.
class PlacemarkTable : public XmlConsumer
{
public:
    PlacemarkTable(TableRowSink& rows, std::string_view delimiter);
    ~PlacemarkTable() override;

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override;
    void endElement() override;
    void text(std::string_view piece) override;
    void cdata(std::string_view piece, bool opensSection) override;
    void comment(std::string_view) override {}
    void processingInstruction(std::string_view, std::string_view) override {}
    // Starts the table afresh, and empties the row sink.
    void restart() override;

    // The header row, quoted and joined like the rows, and its number of columns.
    std::string headerRow() const;
    std::size_t columnCount() const { return m_headers.size(); }
    // What the user should be told about placemarks whose coordinates cannot be read, or empty.
    std::string notice() const;

private:
    void resetColumns();

    struct Record;
    struct Frame;
    enum class Role : unsigned char;
    enum class Capture : unsigned char;

    Frame childFrame(const Frame& parent, std::string_view localName, std::span<const XmlAttribute> attributes);
    Frame placemarkChild(const Frame& parent, std::string_view localName);
    Frame geometryChild(const Frame& parent, std::string_view localName);
    Frame openGeometry(const Frame& parent, GeometryType type, bool outerRing = false);
    std::size_t fieldColumn(Record& record, char kind, std::span<const XmlAttribute> attributes);
    void endCapture(const Frame& frame, std::string_view value);
    void readCoordinates(const Frame& frame, std::string_view value);
    void endLocation(Record& record);
    void markUnreadable(Record& record, std::string_view coordinateText);
    void startPlacemark();
    void endPlacemark(std::size_t record);
    std::string folderPath() const;
    void writeRow(Record& record);

    TableRowSink& m_rows;
    CsvFieldWriter m_fields;
    std::deque<Frame> m_frames; // a deque: a deep document grows it without copying it
    std::string m_capture;      // character data of the open captured elements, innermost last

    struct Container
    {
        std::string name;
        bool named = false;
    };
    std::vector<Container> m_containers; // the open Document and Folder elements

    std::deque<Record> m_records; // [m_firstWaiting, m_recordsUsed) wait for their row; the rest are spare
    std::size_t m_firstWaiting = 0;
    std::size_t m_recordsUsed = 0;
    std::size_t m_placemarks = 0;

    std::vector<std::string> m_headers;
    std::unordered_set<std::string> m_takenHeaders;
    std::unordered_map<std::string, std::size_t> m_columnOfField; // by kind, occurrence and name
    std::unordered_map<std::string, unsigned> m_nextSuffix;       // of a taken name: where " (n)" is free from
    std::string m_key;
    std::string m_row; // of the placemark being written, kept with m_wkt to reuse their memory row after row
    std::string m_wkt;

    std::size_t m_unreadable = 0; // placemarks whose coordinates cannot be read
    std::string m_firstUnreadable;
};

} // namespace plexaroute
