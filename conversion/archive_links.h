// SPDX-License-Identifier: MIT
#pragma once

#include "document_links.h"
#include "input_source.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// The links a document of a KMZ archive can follow: relative references to other entries of the
// same archive, resolved against the linking entry's folder ("%" escapes decoded, "." and ".."
// resolved), never to anything outside the archive (a reference that leaves it, a path from the
// root, any scheme). Each entry is read at most once per file, the linking document included, so a
// cycle ends. Linked documents are read inside the document that links to them, each with a reader
// of its own, so a chain of links is followed kMaxLinkDepth links deep at most: memory stays bounded
// whatever the archive holds. A linked document that cannot be read, or lies deeper, is told as a
// notice, not a failure; either counts as read.
class ArchiveLinks : public DocumentLinks
{
public:
    static constexpr std::size_t kMaxLinkDepth = 16;

    // `document`, an archive entry, is the document whose links are followed.
    explicit ArchiveLinks(const InputSource& document);

    void follow(std::string_view href, XmlEvents& events) override;
    void restart() override;

    // What the user should be told of the linked documents that could not be read, one each.
    const std::vector<std::string>& notices() const { return m_notices; }

private:
    void read(const std::string& entry, XmlEvents& events);

    const InputSource& m_document;
    std::vector<std::string> m_reading; // the entries being read, the linking one last
    std::set<std::string> m_read;
    std::vector<std::string> m_notices;
};

// The entry a relative reference names from the entry `from`, or empty when it names nothing inside
// the archive.
std::string ResolveEntryReference(std::string_view from, std::string_view href);

} // namespace plexaroute
