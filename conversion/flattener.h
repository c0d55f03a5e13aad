// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "line_sink.h"

#include <functional>
#include <memory>
#include <string_view>

namespace plexaroute {

struct FlattenerState;

// Turns one XML document, fed in pieces, into flattened lines: every text value becomes
// "path D value CR LF", every childless node below the root "path D name D value CR LF".
// Streams on libxml2's SAX2 push parser; memory stays bounded by the nesting depth and the
// longest single value. Not copyable; one instance parses one document.
class Flattener
{
public:
    // `hugeNodes` lifts libxml2's 10 MB limit on a single CDATA section, comment or processing
    // instruction; only for a document known to declare no entities of its own.
    Flattener(LineSink& sink, std::string_view delimiter, bool hugeNodes = false);
    ~Flattener();
    Flattener(const Flattener&) = delete;
    Flattener& operator=(const Flattener&) = delete;

    // Parses the next piece; false once the parse has stopped (finish() then says why).
    bool feed(std::string_view chunk);
    // Ends the document and reports the outcome; call once, after the last feed.
    ConversionResult finish();

    // The number of lines handed to the sink so far.
    unsigned long long linesWritten() const;
    // True when the parse stopped at the size limit of a single node in a document that declared
    // no entities: parsing it again with `hugeNodes` is then safe.
    bool mayRetryWithHugeNodes() const;

private:
    bool holdBackCdata(std::string_view chunk);
    void parse(std::string_view input);

    std::unique_ptr<FlattenerState> m_state;
};

// Runs `parse`, which feeds a whole document into the flattener it is given and returns that
// flattener's finish(); runs it once more with huge nodes allowed when mayRetryWithHugeNodes()
// says so, without repeating the lines the first pass already wrote.
ConversionResult FlattenWithRetry(LineSink& sink, std::string_view delimiter,
                                  const std::function<ConversionResult(Flattener&)>& parse);

// Flattens a whole document held in memory; the lines are appended to `output`.
ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output);

} // namespace plexaroute
