// SPDX-License-Identifier: MIT
// The yardstick for kml2csv: a bare flattener on libxml2's SAX2 push parser, 1 MiB reads,
// XML_PARSE_HUGE | XML_PARSE_NONET, writing the same windows-1252 lines (delimiter ",") to a file
// through a 1 MiB buffer, on one thread. It knows only what the bench files need: characters outside
// Latin-1 become '?', and one CDATA section is never followed directly by another.
#include "push_parse.h"

#include <cstdio>
#include <fcntl.h>
#include <libxml/parser.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// path holds the comma-joined names of the open elements. pending and value collect a run of text
// or CDATA until something else arrives, and then it becomes one line.
struct Flattener
{
    int output = -1;
    std::string buffer;
    std::string path;
    std::vector<std::pair<std::size_t, bool>> frames; // where each name starts, whether it has children
    enum class Pending
    {
        None,
        Text,
        Cdata
    } pending = Pending::None;
    std::string value;

    // Any short write ends the program; a partial write is not retried.
    void flushBuffer()
    {
        if (!buffer.empty() && write(output, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
            std::perror("write");
            std::exit(1);
        }
        buffer.clear();
    }

    // Appends UTF-8 as windows-1252 (Latin-1 only), runs of ASCII at once.
    void append(std::string_view utf8)
    {
        // Each pass copies a run of ASCII whole and then handles one byte beyond it. The loop's
        // ++i then steps past that byte.
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            std::size_t ascii = i;
            while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
                ++ascii;
            }
            buffer.append(utf8.substr(i, ascii - i));
            if ((i = ascii) == utf8.size()) {
                break;
            }
            const auto c = static_cast<unsigned char>(utf8[i]);
            // A C2 or C3 lead with a byte after it decodes to one Latin-1 byte: é is C3 A9, which
            // gives (3 << 6) | 0x29 = 0xE9. Other lead bytes become '?'. Continuation bytes met
            // here push nothing. A C2 or C3 at the very end also becomes '?'.
            if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
                buffer.push_back(static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F)));
            } else if (c >= 0xC0) {
                buffer.push_back('?');
            }
        }
    }

    void line(std::initializer_list<std::string_view> pieces)
    {
        for (const std::string_view piece : pieces) {
            append(piece);
        }
        append("\r\n");
        // The buffer is only written once it reaches 1 MiB. The reserve of twice that size gives
        // room for the line that crosses the mark.
        if (buffer.size() >= kBufferSize) {
            flushBuffer();
        }
    }

    void flushPending()
    {
        const bool blank = value.find_first_not_of(" \t\r\n") == std::string::npos;
        // Text made only of blanks gives no line. CDATA always does, even when blank. Either one
        // marks the element as having content, so EndElement writes no empty line for it.
        if (pending == Pending::Cdata || (pending == Pending::Text && !blank)) {
            frames.back().second = true;
            if (pending == Pending::Text) {
                for (std::size_t at; (at = value.find("&#13;")) != std::string::npos;) {
                    value.erase(at, 5);
                }
                line({path, ",", value});
            } else {
                // The push parser hands CDATA over with its line ends as written.
                std::size_t kept = 0;
                // CR LF becomes LF and a lone CR becomes LF, compacting in place: "a\r\nb\rc"
                // becomes "a\nb\nc".
                for (std::size_t at = 0; at < value.size(); ++at) {
                    const bool crlf = value[at] == '\r' && at + 1 < value.size() && value[at + 1] == '\n';
                    value[kept++] = value[at] == '\r' ? '\n' : value[at];
                    at += crlf ? 1 : 0;
                }
                value.resize(kept);
                line({path, ",#cdata-section,", value});
            }
        }
        pending = Pending::None;
        value.clear();
    }
};

Flattener& Of(void* userData)
{
    return *static_cast<Flattener*>(userData);
}

std::string_view View(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

void StartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**, int,
                  int, const xmlChar**)
{
    Flattener& f = Of(ctx);
    // The root gets a frame that starts at 0 with no leading comma, so ending it empties path.
    if (f.frames.empty()) {
        f.frames.push_back({0, false});
    } else {
        // Text before a child belongs to the parent, so it is written under the parent's path
        // before the child's name is added.
        f.flushPending();
        f.frames.back().second = true;
        // The start is recorded before the comma, so that ending the child removes the comma too.
        // For example, "kml" plus Document gives "kml,Document", and the end cuts it back to 3
        // bytes.
        f.frames.push_back({f.path.size(), false});
        f.path += ',';
    }
    // The prefix is kept as written, as in gx:Track.
    if (prefix) {
        f.path.append(View(prefix)).push_back(':');
    }
    f.path.append(View(localName));
}

void EndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    Flattener& f = Of(ctx);
    f.flushPending();
    // An element with no child nodes and no text gives "path," with an empty value. The root never
    // does.
    if (!f.frames.back().second && f.frames.size() > 1) {
        f.line({f.path, ","});
    }
    f.path.resize(f.frames.back().first);
    f.frames.pop_back();
}

void Characters(void* ctx, const xmlChar* text, int length)
{
    Flattener& f = Of(ctx);
    // Text outside the root element is dropped.
    if (f.frames.empty()) {
        return;
    }
    // Changing from CDATA to text writes the CDATA first. Text that comes over several calls is
    // appended into one value.
    if (f.pending == Flattener::Pending::Cdata) {
        f.flushPending();
    }
    f.pending = Flattener::Pending::Text;
    f.value.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

void CdataBlock(void* ctx, const xmlChar* text, int length)
{
    Flattener& f = Of(ctx);
    // The same split applies the other way: pending text is written before CDATA starts to
    // collect.
    if (f.pending == Flattener::Pending::Text) {
        f.flushPending();
    }
    f.pending = Flattener::Pending::Cdata;
    f.value.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

void NodeLine(void* ctx, std::string_view name, std::string_view value)
{
    Flattener& f = Of(ctx);
    // Comments and processing instructions outside the root are dropped.
    if (f.frames.empty()) {
        return;
    }
    f.flushPending();
    f.frames.back().second = true;
    // The line is path, name, value: for a comment the name is #comment, and for a processing
    // instruction it is the target.
    f.line({f.path, ",", name, ",", value});
}

void Comment(void* ctx, const xmlChar* value)
{
    NodeLine(ctx, "#comment", View(value));
}

void ProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    NodeLine(ctx, View(target), View(data));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: flatten_baseline INPUT OUTPUT\n");
        return 2;
    }
    const int input = open(argv[1], O_RDONLY);
    Flattener flattener;
    flattener.buffer.reserve(2 * kBufferSize);
    flattener.output = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both opens are checked together, so either failure gives one "open" message and exit 1.
    if (input < 0 || flattener.output < 0) {
        std::perror("open");
        return 1;
    }
    xmlInitParser();
    // Only our handlers: libxml2's defaults expect the parser context where ours get the flattener.
    xmlSAXHandler handler{};
    // This marker makes libxml2 call the namespace-aware startElementNs and endElementNs handlers.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = StartElement;
    handler.endElementNs = EndElement;
    handler.characters = Characters;
    // Whitespace that libxml2 calls ignorable is treated the same as other text.
    handler.ignorableWhitespace = Characters;
    handler.cdataBlock = CdataBlock;
    handler.comment = Comment;
    handler.processingInstruction = ProcessingInstruction;
    const bool wellFormed = PushParse(input, handler, &flattener, XML_PARSE_HUGE | XML_PARSE_NONET, kBufferSize);
    // The buffered lines are written even when parsing failed, and the exit status is then 1.
    flattener.flushBuffer();
    close(input);
    // A failing close of the output also makes the exit status 1.
    return wellFormed && close(flattener.output) == 0 ? 0 : 1;
}
