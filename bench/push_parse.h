// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <libxml/parser.h>
#include <unistd.h>
#include <vector>

// Feeds what `file` holds to libxml2's push parser in reads of `chunkSize` bytes, with the handlers
// of `handler` (given `userData`, or the parser context when that is null) and the parser `options`.
// True when the document is well-formed.
inline bool PushParse(int file, xmlSAXHandler& handler, void* userData, int options, std::size_t chunkSize)
{
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, userData, nullptr, 0, nullptr);
    xmlCtxtUseOptions(context, options);
    std::vector<char> chunk(chunkSize);
    for (ssize_t n; (n = read(file, chunk.data(), chunk.size())) > 0;) {
        xmlParseChunk(context, chunk.data(), static_cast<int>(n), 0);
    }
    xmlParseChunk(context, nullptr, 0, 1);
    const bool wellFormed = context->wellFormed;
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
    }
    xmlFreeParserCtxt(context);
    return wellFormed;
}
