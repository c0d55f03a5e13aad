// SPDX-License-Identifier: MIT
// The yardstick for the flattener: libxml2's SAX2 push parser over a file, in the same chunks and
// with the same options, with handlers that do nothing.
#include "push_parse.h"

#include <cstdio>
#include <fcntl.h>
#include <libxml/parser.h>
#include <unistd.h>
#include <vector>

namespace {

void StartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                  const xmlChar**)
{
}
void EndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void Characters(void*, const xmlChar*, int) {}
void Comment(void*, const xmlChar*) {}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sax_baseline FILE\n");
        return 2;
    }
    xmlInitParser();
    xmlSAXHandler handler{};
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = StartElement;
    handler.endElementNs = EndElement;
    handler.characters = Characters;
    handler.ignorableWhitespace = Characters;
    handler.cdataBlock = Characters;
    handler.comment = Comment;
    const int file = open(argv[1], O_RDONLY);
    if (file < 0) {
        std::perror(argv[1]);
        return 1;
    }
    const bool wellFormed = PushParse(file, handler, nullptr, XML_PARSE_NOENT | XML_PARSE_NONET, 256 * 1024);
    close(file);
    return wellFormed ? 0 : 1;
}
