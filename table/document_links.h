// SPDX-License-Identifier: MIT
#pragma once

#include "xml_events.h"

#include <string_view>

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

} // namespace plexaroute
