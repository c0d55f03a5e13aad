// SPDX-License-Identifier: MIT
#pragma once

#include "description_fields.h"
#include "markup_writer.h"
#include "table_columns.h"
#include "update_scope.h"
#include "xml_events.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Reads for a table the documents that its document links to with a NetworkLink, as if each stood
// in the link's place. Only the opener of the document knows which links it can follow (entries of
// the same KMZ archive) and what a failure is to be told as; every table form shares it.
class DocumentLinks
{
public:
    virtual ~DocumentLinks() = default;
    // Reports the document `href` names, relative to the document being read, to `events`; a link
    // it does not follow, or to a document read already, reports nothing.
    virtual void follow(std::string_view href, XmlEvents& events) = 0;
    // The document is being read again from its start: every document may be read again.
    virtual void restart() = 0;
};

// The open Document, Folder and NetworkLink elements around what a table reads: their names make a
// placemark's folder path, and a NetworkLink's document is read where the link ends.
class DocumentContainers
{
public:
    struct Container
    {
        std::string name;
        bool named = false; // its name was read: only the first counts
        bool link = false;  // a NetworkLink, and the href of its Link or Url
        std::string href;
    };

    // An element of this local name opens a container.
    static bool Opens(std::string_view localName)
    {
        return localName == "Document" || localName == "Folder" || localName == "NetworkLink";
    }
    void open(std::string_view localName)
    {
        m_open.emplace_back();
        m_open.back().link = localName == "NetworkLink";
    }
    Container& innermost() { return m_open.back(); }
    // Closes the innermost container; a NetworkLink's document is reported to `events` through
    // `links` first, inside the link's folder.
    void close(DocumentLinks* links, XmlEvents& events)
    {
        if (links && m_open.back().link && !m_open.back().href.empty()) {
            const std::string href = m_open.back().href;
            links->follow(href, events);
        }
        m_open.pop_back();
    }
    void clear() { m_open.clear(); }

    // The names of the open containers that have one, joined by " / ".
    std::string folderPath() const
    {
        std::string path;
        for (const Container& container : m_open) {
            if (!container.name.empty()) {
                path.append(path.empty() ? "" : " / ").append(container.name);
            }
        }
        return path;
    }

private:
    std::vector<Container> m_open;
};

// What every table form keeps while it reads a KML document's features: the containers around
// them, the links it follows, the Update it is inside, and the character data of the values it
// captures. Each form routes the elements itself; this is what their routing has in common.
class KmlFeatureReader : public XmlConsumer
{
public:
    // Follows the NetworkLinks of the document through `links`: a linked document's features are
    // read where the link stands, the link's name added to their folder path. Without, none is followed.
    void followLinks(DocumentLinks* links) { m_links = links; }
    // Adds a column for each field a placemark's description holds in its HTML (ReadDescriptionFields),
    // after the placemark's ExtendedData columns.
    void readDescriptionFields(bool read) { m_descriptionFields = read; }

    void cdata(std::string_view piece, bool) override { text(piece); }
    void comment(std::string_view) override {}
    void processingInstruction(std::string_view, std::string_view) override {}

protected:
    // Forgets what was read of the document, and lets every linked document be read again.
    void restartReading()
    {
        m_capture.clear();
        m_containers.clear();
        m_updateScope.restart();
        if (m_links) {
            m_links->restart();
        }
    }
    // Keeps `piece` of a captured value: as it is, or escaped when it is text of markup that the
    // value holds as elements.
    void keepText(std::string_view piece, bool inMarkup)
    {
        if (inMarkup) {
            AppendEscapedText(m_capture, piece);
        } else {
            m_capture.append(piece);
        }
    }
    // Opens `frame`, an element inside a description, by writing its start tag into the capture.
    template <class Frame>
    void startMarkup(Frame& frame, std::string_view prefix, std::string_view localName,
                     std::span<const XmlAttribute> attributes)
    {
        frame.captureStart = m_capture.size();
        AppendStartTag(m_capture, prefix, localName, attributes);
        frame.tagLength = static_cast<decltype(frame.tagLength)>(m_capture.size() - frame.captureStart);
    }
    // Closes it, by its end tag or, when it holds nothing, as an empty-element tag.
    template <class Frame> void endMarkup(const Frame& frame)
    {
        AppendEndTag(m_capture, frame.captureStart, frame.tagLength);
    }
    // Adds to `record` the fields its description holds, each in its column of `columns`.
    template <class Record> void addDescriptionFields(Record& record, TableColumns& columns)
    {
        m_fieldsRead.clear();
        ReadDescriptionFields(record.description, m_fieldsRead);
        for (const auto& [name, value] : m_fieldsRead) {
            record.field(columns.fieldColumn('H', name, record.occurrences)) = value;
        }
    }

    std::string m_capture; // character data of the open captured elements, innermost last
    DocumentContainers m_containers;
    DocumentLinks* m_links = nullptr;
    UpdateScope m_updateScope;
    bool m_descriptionFields = false;

private:
    std::vector<DescriptionField> m_fieldsRead; // of the last description, kept for its memory
};

} // namespace plexaroute
