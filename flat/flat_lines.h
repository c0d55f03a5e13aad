// SPDX-License-Identifier: MIT
#pragma once

#include "blank_run.h"
#include "conversion_result.h"
#include "line_sink.h"
#include "xml_events.h"

#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Turns the events of one document into flattened lines: every text value becomes
// "path D value CR LF", every childless node below the root "path D name D value CR LF", where the
// path is the names of the open elements joined by the delimiter D. Memory stays bounded by the
// nesting depth and the longest single value. One instance takes one document; started over, it
// hands on only the lines after those it has already handed on.
class FlatLines : public XmlConsumer
{
public:
    FlatLines(LineSink& sink, std::string_view delimiter) : m_sink(sink), m_delimiter(delimiter) {}

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override;
    void endElement() override;
    void text(std::string_view piece) override;
    void cdata(std::string_view piece, bool opensSection) override;
    void comment(std::string_view value) override;
    void processingInstruction(std::string_view target, std::string_view data) override;
    void restart() override;

private:
    // One open element: where its name starts in the path, and whether a child has been seen.
    struct Frame
    {
        std::size_t pathStart;
        bool hasChildren;
    };

    // Character data collected until the node it belongs to ends.
    enum class Pending
    {
        None,
        Text,
        Cdata
    };

    [[gnu::always_inline]] inline void beginChildNode();
    [[gnu::always_inline]] inline void flushPending();
    [[gnu::noinline]] void emitPending();
    [[gnu::noinline]] void setBlanksAside();
    [[gnu::noinline]] void forgetBlanksSetAside();
    void emitTextLine(std::string_view value);
    void emitNodeLine(std::string_view name, std::string_view value);
    void emit(LineKind kind, LinePieces pieces);

    LineSink& m_sink;
    std::string m_delimiter;
    std::string m_path;
    std::vector<Frame> m_frames;
    Pending m_pending = Pending::None;
    std::string m_pendingValue;
    // The start of pending text that was white space only when it grew long; `m_blanksSetAside` is
    // set from then until the text ends, and `m_pendingIsKept` once it is known to be a value.
    BlankRun m_blanks;
    bool m_blanksSetAside = false;
    bool m_pendingIsKept = false;
    std::string m_cleanedValue; // a text value without "&#13;", reused so that lines cost no allocation
    unsigned long long m_linesHandedOn = 0;
    unsigned long long m_linesToSkip = 0; // made again after a restart, handed on before it
};

} // namespace plexaroute
