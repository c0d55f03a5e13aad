// SPDX-License-Identifier: MIT
#include "xml_library.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <mutex>

namespace plexaroute {
namespace {

// External entities and DTDs are never fetched: a document that needs one fails to load.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// Errors without a parser (the encoding converters') would go to standard error; every failure
// that matters reaches the caller as a result instead.
void IgnoreGenericError(void*, const char*, ...) {}

} // namespace

void EnsureXmlLibraryReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        xmlThrDefSetGenericErrorFunc(nullptr, IgnoreGenericError);
        xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    });
}

} // namespace plexaroute
