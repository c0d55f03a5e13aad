// SPDX-License-Identifier: MIT
// libFuzzer entry comparing our own scanner with libxml2 on every input. A document the scanner
// takes must be taken by libxml2 too, with the same events (attributes included) and the same
// flattened lines, whether the scanner is fed the document whole or in two pieces (cut at a point
// the input's last byte picks). A document it gives back goes to libxml2; the lines the scanner
// wrote before giving back must be the first lines of libxml2's output, as a restart that skips
// them assumes. The lines read by the scanner over their own type (values kept as views of the
// input, blanks between markup not handed on), from two pieces each in a buffer that the next one
// overwrites, as a reader's, must be the same lines.
#include "fast_scanner.h"
#include "flat_lines.h"
#include "flattener.h"
#include "line_sink.h"
#include "recording_events.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace plexaroute;

namespace {

// Feeds `document` to a scanner over `events` in two pieces cut at `cut`; true when it took it.
bool Scan(std::string_view document, std::size_t cut, XmlEvents& events)
{
    FastScanner scanner(events);
    return scanner.feed(document.substr(0, cut)) && scanner.feed(document.substr(cut)) && scanner.finish();
}

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The lines of `document` read by the scanner over FlatLines itself, the two pieces cut at `cut`
// in one buffer; empty when the scanner gives the document back.
std::string FusedLines(std::string_view document, std::size_t cut, bool& taken)
{
    std::string lines;
    StringLineSink sink(lines);
    FlatLines flat(sink, ",");
    BasicFastScanner<FlatLines> scanner(flat);
    std::string buffer(document.substr(0, cut));
    taken = scanner.feed(buffer);
    buffer.assign(buffer.size(), '\x01');
    buffer.replace(0, buffer.size(), document.substr(cut));
    taken = taken && scanner.feed(buffer);
    buffer.assign(buffer.size(), '\x01');
    taken = taken && scanner.finish();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : size * data[size - 1] / 255;

    std::string wholeRecord;
    bool taken = false;
    {
        RecordingEvents events(wholeRecord);
        taken = Scan(document, size, events);
    }
    std::string cutRecord;
    {
        RecordingEvents events(cutRecord);
        Require(Scan(document, cut, events) == taken);
    }
    std::string scannerLines;
    StringLineSink scannerSink(scannerLines);
    FlatLines lines(scannerSink, ",");
    Require(Scan(document, cut, lines) == taken);
    bool fusedTaken = false;
    const std::string fusedLines = FusedLines(document, cut, fusedTaken);
    Require(fusedTaken == taken);

    bool libxml2Took = false;
    const std::string libxml2Record = RecordLibxml2Events(document, libxml2Took);
    std::string libxml2Lines;
    FlattenString(document, ",", libxml2Lines, XmlParser::Libxml2);
    if (taken) {
        Require(libxml2Took);
        Require(wholeRecord == libxml2Record && cutRecord == libxml2Record);
        Require(scannerLines == libxml2Lines && fusedLines == libxml2Lines);
    } else if (libxml2Took) {
        Require(libxml2Lines.compare(0, scannerLines.size(), scannerLines) == 0);
    }
    return 0;
}
