// SPDX-License-Identifier: MIT
#pragma once

#include "xml_events.h"

#include <cstddef>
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
        m_pathKnown = false;
    }
    Container& innermost() { return m_open.back(); }
    void nameInnermost(std::string_view name)
    {
        m_open.back().name = name;
        m_pathKnown = false;
    }
    // Closes the innermost container; a NetworkLink's document is reported to `events` through
    // `links` first, inside the link's folder.
    void close(DocumentLinks* links, XmlEvents& events)
    {
        if (links && m_open.back().link && !m_open.back().href.empty()) {
            const std::string href = m_open.back().href;
            links->follow(href, events);
        }
        m_open.pop_back();
        m_pathKnown = false;
    }
    void clear()
    {
        m_open.clear();
        m_pathKnown = false;
    }

    // The names of the open containers that have one, joined by " / ".
    const std::string& folderPath()
    {
        if (!m_pathKnown) {
            m_path.clear();
            for (const Container& container : m_open) {
                if (!container.name.empty()) {
                    m_path.append(m_path.empty() ? "" : " / ").append(container.name);
                }
            }
            m_pathKnown = true;
        }
        return m_path;
    }

private:
    std::vector<Container> m_open;
    // Their names joined, as rows give them; made again only after a container opens, closes or
    // gets its name, not for every row.
    std::string m_path;
    bool m_pathKnown = false;
};

// Follows the elements of a document to tell whether the one being read is inside an `Update`
// (of a NetworkLinkControl, or of a tour's AnimatedUpdate). The placemarks there edit features of
// another document by their id; they are not features of this one, and give no row.
class UpdateScope
{
public:
    // Outside an Update, an element costs one comparison of its name's length at most.
    void startElement(std::string_view localName)
    {
        if (m_depthInUpdate > 0) {
            ++m_depthInUpdate;
        } else if (localName == "Update") {
            m_depthInUpdate = 1;
        }
    }
    void endElement()
    {
        if (m_depthInUpdate > 0) {
            --m_depthInUpdate;
        }
    }
    bool inside() const { return m_depthInUpdate > 0; }
    void restart() { m_depthInUpdate = 0; }

private:
    std::size_t m_depthInUpdate = 0; // of the element being read below the outermost open Update, itself 1
};

} // namespace plexaroute
