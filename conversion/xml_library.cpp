// SPDX-License-Identifier: MIT
#include "xml_library.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <mutex>

namespace plexaroute {
namespace {

// External entities and DTDs are never fetched: a document that needs one fails to load.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

} // namespace

void EnsureXmlLibraryReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

} // namespace plexaroute
