// SPDX-License-Identifier: MIT
#include "xml_library.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <mutex>

namespace plexaroute {
namespace {

// External entities and DTDs are never fetched. What libxml2 asks for here (an external parameter
// entity; the reader refuses an external general entity before it gets this far) is taken to be
// empty: libxml2 then knows the document has declarations it did not read, and an entity they might
// declare is a validity error, which a reader that does not validate passes over, not a fatal one.
xmlParserInputPtr LoadNothing(const char*, const char*, xmlParserCtxtPtr context)
{
    return xmlNewStringInputStream(context, reinterpret_cast<const xmlChar*>(""));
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
        xmlSetExternalEntityLoader(LoadNothing);
        xmlThrDefSetGenericErrorFunc(nullptr, IgnoreGenericError);
        xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    });
}

} // namespace plexaroute
