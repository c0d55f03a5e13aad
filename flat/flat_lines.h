// SPDX-License-Identifier: MIT
#pragma once

#include "blank_run.h"
#include "conversion_result.h"
#include "copy_bytes.h"
#include "line_sink.h"
#include "xml_chars.h"
#include "xml_events.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Turns the events of one document into flattened lines: every text value becomes
// "path D value CR LF", every childless node below the root "path D name D value CR LF", where the
// path is the names of the open elements joined by the delimiter D. Memory stays bounded by the
// nesting depth and the longest single value. One instance takes one document; started over, it
// hands on only the lines after those it has already handed on.
//
// `Sink` is LineSink, or a final sink whose line() the compiler can inline into the line building.
template <class Sink> class BasicFlatLines final : public XmlConsumer
{
public:
    BasicFlatLines(Sink& sink, std::string_view delimiter) : m_sink(sink), m_delimiter(delimiter) {}

    // No line shows an attribute, so our own scanner need not collect them.
    static constexpr bool kIgnoresAttributes = true;
    // Text of blanks only makes no line, and what it would end the next markup ends as well.
    static constexpr bool kIgnoresBlankText = true;
    // Most values are one piece of the input: kept as a view of it until the node ends, not copied.
    static constexpr bool kKeepsInputViews = true;

    // The open elements' names are in the path: our own scanner checks the end tags against them.
    static constexpr bool kKeepsOpenNames = true;
    std::size_t openDepth() const { return m_frames.size(); }
    std::string_view innermostOpenName() const;
    std::vector<std::string_view> openNames() const;

    // Inlined into our own scanner's tags: the call and its saved registers cost more per element
    // than the path kept here.
    [[gnu::always_inline]] inline void startElement(std::string_view prefix, std::string_view localName,
                                                    std::span<const XmlAttribute> attributes) override;
    [[gnu::always_inline]] inline void endElement() override;
    void text(std::string_view piece) override;
    void cdata(std::string_view piece, bool opensSection) override;
    void comment(std::string_view value) override;
    void processingInstruction(std::string_view target, std::string_view data) override;
    void restart() override;

    // For a document read from a place inside it: the elements named are open (qualified names,
    // the root first), each with a child seen already, as before any start tag below the root.
    void startInside(std::span<const std::string_view> openNames);
    // Ends the lines of a part of the document that stops right before a start tag below the root:
    // what that tag would end, so that a part read from there on takes over.
    void endBeforeStartTag() { beginChildNode(); }
    // Counts `lines` as handed on already, and the first `lines` made as the ones handed on.
    void continueAfter(unsigned long long lines) { m_linesHandedOn = m_linesToSkip = lines; }
    unsigned long long linesHandedOn() const { return m_linesHandedOn; }

    // Pieces that stay where they are until inputMoves(); a text piece known to be ASCII needs no
    // look of the encoder when it makes a line alone, and a value of many lines ending CR LF is
    // copied once, without the CRs, when its line is made.
    void inputText(InputPiece piece);
    void inputCdata(InputPiece piece, bool opensSection);
    void inputMoves();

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
    // Room for `size` more bytes at the path's end.
    char* pathRoom(std::size_t size);
    [[gnu::noinline]] void growPath(std::size_t size);
    std::string_view path() const { return {m_path.data(), m_pathLength}; }
    [[gnu::always_inline]] inline void flushPending();
    [[gnu::noinline]] void emitPending(std::string_view value, bool isInputView);
    [[gnu::noinline]] void ownPendingView();
    // The pending value's text and CDATA, appended with each CR of a CR LF the piece keeps left out.
    void appendText(InputPiece piece);
    void appendCdata(InputPiece piece, bool opensSection);
    void appendPiece(InputPiece piece);
    [[gnu::noinline]] void setBlanksAside();
    [[gnu::noinline]] void forgetBlanksSetAside();
    void emitTextLine(std::string_view value);
    // The pending CDATA, or text that is one view of the input; `Value` is a std::string_view or a
    // TextKeepingCrLf.
    template <class Value> [[gnu::always_inline]] inline void emitValueAsItStands(Value value);
    template <class Value> void emitNodeLine(std::string_view name, Value value);
    // The piece itself for the encoder, which copies a TextKeepingCrLf without its CRs; for any other
    // sink the text without its CRs, in m_cleanedValue.
    std::string_view asView(std::string_view piece) { return piece; }
    std::string_view asView(TextKeepingCrLf text);
    // Hands on the line of the path followed by `pieces`, which are known to be ASCII when
    // `piecesAreAscii`.
    template <class... Pieces>
    [[gnu::always_inline]] inline void emit(LineKind kind, bool piecesAreAscii, Pieces... pieces);

    Sink& m_sink;
    std::string m_delimiter;
    // Each open element's name followed by the delimiter, a line's first piece: the first
    // m_pathLength bytes of m_path, which is kept longer so that a name is appended without a check
    // of its own.
    std::string m_path;
    std::size_t m_pathLength = 0;
    // The leading bytes of the path that a line has shown to need no encoding: most lines share
    // all but their last name with the line before, and only the rest is looked at.
    std::size_t m_plainPathLength = 0;
    std::vector<Frame> m_frames;
    Pending m_pending = Pending::None;
    std::string m_pendingValue;
    // The pending value while it is one piece of the input, in place of m_pendingValue.
    InputPiece m_pendingView;
    bool m_pendingIsView = false;
    // The start of pending text that was white space only when it grew long; `m_blanksSetAside` is
    // set from then until the text ends, and `m_pendingIsKept` once it is known to be a value.
    BlankRun m_blanks;
    bool m_blanksSetAside = false;
    bool m_pendingIsKept = false;
    // A value without "&#13;", or without the CRs of its CR LF, reused so that lines cost no allocation.
    std::string m_cleanedValue;
    unsigned long long m_linesHandedOn = 0;
    unsigned long long m_linesToSkip = 0; // made again after a restart, handed on before it
};

namespace flat_lines_detail {

inline constexpr std::string_view kCarriageReturnReference = "&#13;";
inline constexpr std::string_view kLineEnd = "\r\n";
// Pending text longer than this that is white space only so far is set aside in a temporary file:
// it is most likely dropped, and a run of blanks must not take memory by its length.
inline constexpr std::size_t kLongestBlanksInMemory = 1 << 20;

// Appends `value` without the five characters "&#13;", in one left-to-right pass.
inline void AppendWithoutCarriageReturnReferences(std::string& out, std::string_view value)
{
    std::size_t from = 0;
    for (std::size_t at = value.find(kCarriageReturnReference); at != std::string_view::npos;
         at = value.find(kCarriageReturnReference, from)) {
        out.append(value.substr(from, at - from));
        from = at + kCarriageReturnReference.size();
    }
    out.append(value.substr(from));
}

// Appends `text` without its CRs, each of which is followed by LF.
inline void AppendWithoutCarriageReturns(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + text.size());
    out.resize(static_cast<std::size_t>(CopyBytes(out.data() + start, TextKeepingCrLf{text}) - out.data()));
}

} // namespace flat_lines_detail

template <class Sink>
void BasicFlatLines<Sink>::startElement(std::string_view prefix, std::string_view localName,
                                        std::span<const XmlAttribute>)
{
    if (m_frames.empty()) {
        m_pathLength = 0;
        m_plainPathLength = 0;
    } else {
        beginChildNode();
    }
    m_frames.push_back({m_pathLength, false});
    char* out = pathRoom(prefix.size() + 1 + localName.size() + m_delimiter.size());
    if (!prefix.empty()) {
        out = CopyBytes(out, prefix);
        *out++ = ':';
    }
    out = CopyBytes(out, localName);
    if (m_delimiter.size() == 1) { // the usual delimiter, stored without a call
        *out++ = m_delimiter.front();
    } else {
        out = std::copy(m_delimiter.begin(), m_delimiter.end(), out);
    }
    m_pathLength = static_cast<std::size_t>(out - m_path.data());
}

template <class Sink> void BasicFlatLines<Sink>::startInside(std::span<const std::string_view> openNames)
{
    for (const std::string_view name : openNames) {
        m_frames.push_back({m_pathLength, true});
        char* out = std::copy(name.begin(), name.end(), pathRoom(name.size() + m_delimiter.size()));
        out = std::copy(m_delimiter.begin(), m_delimiter.end(), out);
        m_pathLength = static_cast<std::size_t>(out - m_path.data());
    }
}

template <class Sink> void BasicFlatLines<Sink>::endElement()
{
    flushPending();
    const Frame frame = m_frames.back();
    // A childless element below the root gives "path D name D", which is the path as it stands.
    if (!frame.hasChildren && m_frames.size() > 1) {
        emit(LineKind::Other, true, flat_lines_detail::kLineEnd);
    }
    m_frames.pop_back();
    m_pathLength = frame.pathStart;
    m_plainPathLength = std::min(m_plainPathLength, m_pathLength);
}

template <class Sink> std::string_view BasicFlatLines<Sink>::innermostOpenName() const
{
    const std::size_t start = m_frames.back().pathStart;
    return {m_path.data() + start, m_pathLength - start - m_delimiter.size()};
}

template <class Sink> std::vector<std::string_view> BasicFlatLines<Sink>::openNames() const
{
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        const std::size_t end = i + 1 < m_frames.size() ? m_frames[i + 1].pathStart : m_pathLength;
        names.emplace_back(m_path.data() + m_frames[i].pathStart, end - m_frames[i].pathStart - m_delimiter.size());
    }
    return names;
}

template <class Sink> void BasicFlatLines<Sink>::text(std::string_view piece)
{
    appendText({piece});
}

template <class Sink> void BasicFlatLines<Sink>::cdata(std::string_view piece, bool opensSection)
{
    appendCdata({piece}, opensSection);
}

template <class Sink> void BasicFlatLines<Sink>::appendText(InputPiece piece)
{
    if (m_pending == Pending::Cdata) {
        flushPending();
    }
    if (m_pendingIsView) {
        ownPendingView();
    }
    m_pending = Pending::Text;
    appendPiece(piece);
    if (m_pendingValue.size() > flat_lines_detail::kLongestBlanksInMemory) [[unlikely]] {
        setBlanksAside();
    }
}

template <class Sink> void BasicFlatLines<Sink>::appendCdata(InputPiece piece, bool opensSection)
{
    if (opensSection) {
        flushPending();
    }
    if (m_pendingIsView) {
        ownPendingView();
    }
    m_pending = Pending::Cdata;
    appendPiece(piece);
}

template <class Sink> void BasicFlatLines<Sink>::appendPiece(InputPiece piece)
{
    if (piece.keepsCrLf) {
        flat_lines_detail::AppendWithoutCarriageReturns(m_pendingValue, piece.bytes);
    } else {
        m_pendingValue.append(piece.bytes);
    }
}

template <class Sink> void BasicFlatLines<Sink>::inputText(InputPiece piece)
{
    if (m_pending == Pending::Cdata) {
        flushPending();
    }
    if (m_pending != Pending::None) {
        appendText(piece);
        return;
    }
    m_pending = Pending::Text;
    m_pendingView = piece;
    m_pendingIsView = true;
}

template <class Sink> void BasicFlatLines<Sink>::inputCdata(InputPiece piece, bool opensSection)
{
    if (opensSection) {
        flushPending();
    }
    if (m_pending != Pending::None) {
        appendCdata(piece, false);
        return;
    }
    m_pending = Pending::Cdata;
    m_pendingView = piece;
    m_pendingIsView = true;
}

template <class Sink> void BasicFlatLines<Sink>::inputMoves()
{
    if (m_pendingIsView) {
        ownPendingView();
        if (m_pending == Pending::Text && m_pendingValue.size() > flat_lines_detail::kLongestBlanksInMemory) {
            setBlanksAside();
        }
    }
}

template <class Sink> void BasicFlatLines<Sink>::comment(std::string_view value)
{
    beginChildNode();
    emitNodeLine("#comment", value);
}

template <class Sink> void BasicFlatLines<Sink>::processingInstruction(std::string_view target, std::string_view data)
{
    beginChildNode();
    emitNodeLine(target, data);
}

template <class Sink> void BasicFlatLines<Sink>::restart()
{
    m_pathLength = 0;
    m_plainPathLength = 0;
    m_frames.clear();
    m_pending = Pending::None;
    m_pendingValue.clear();
    m_pendingIsView = false;
    forgetBlanksSetAside();
    m_linesToSkip = m_linesHandedOn;
}

// A node other than an element below the root: ends pending text and counts as a child.
template <class Sink> void BasicFlatLines<Sink>::beginChildNode()
{
    flushPending();
    m_frames.back().hasChildren = true;
}

template <class Sink> char* BasicFlatLines<Sink>::pathRoom(std::size_t size)
{
    if (m_pathLength + size > m_path.size()) [[unlikely]] {
        growPath(size);
    }
    return m_path.data() + m_pathLength;
}

template <class Sink> void BasicFlatLines<Sink>::growPath(std::size_t size)
{
    m_path.resize(std::max(2 * m_path.size(), m_pathLength + size + 256));
}

// Kept small enough to inline: most pending text is indentation, which ends here unwritten.
template <class Sink> void BasicFlatLines<Sink>::flushPending()
{
    if (m_pending == Pending::None) { // nothing pending, nothing set aside: most tags
        return;
    }
    const std::string_view value = m_pendingIsView ? m_pendingView.bytes : std::string_view(m_pendingValue);
    // A value mostly starts with a character other than a blank, which settles it without a call.
    const auto isValue = [](std::string_view text) {
        return !text.empty() && (!IsXmlBlank(static_cast<unsigned char>(text.front())) || !IsXmlBlankOnly(text));
    };
    if (m_pending == Pending::Cdata || (m_pending == Pending::Text && isValue(value))) {
        emitPending(value, m_pendingIsView);
    }
    m_pending = Pending::None;
    m_pendingValue.clear();
    m_pendingIsView = false;
    if (m_blanksSetAside) [[unlikely]] {
        forgetBlanksSetAside();
    }
}

template <class Sink> void BasicFlatLines<Sink>::setBlanksAside()
{
    if (m_pendingIsKept) {
        return;
    }
    if (IsXmlBlankOnly(m_pendingValue)) {
        m_blanks.append(m_pendingValue);
        m_pendingValue.clear();
    } else {
        m_blanks.moveInFrontOf(m_pendingValue);
        m_pendingIsKept = true;
    }
    m_blanksSetAside = true;
}

template <class Sink> void BasicFlatLines<Sink>::forgetBlanksSetAside()
{
    m_blanks.clear();
    m_blanksSetAside = false;
    m_pendingIsKept = false;
}

// A value set aside in part is never a view: the part is set aside from m_pendingValue.
template <class Sink> void BasicFlatLines<Sink>::emitPending(std::string_view value, bool isInputView)
{
    m_frames.back().hasChildren = true;
    if (!m_blanks.empty()) {
        m_blanks.moveInFrontOf(m_pendingValue);
        value = m_pendingValue;
    }
    if (m_pending == Pending::Text && !isInputView) {
        emitTextLine(value);
    } else if (isInputView && m_pendingView.keepsCrLf) {
        emitValueAsItStands(TextKeepingCrLf{value}); // copied into the line without its CRs, in one pass
    } else {
        emitValueAsItStands(value);
    }
}

// Text as it stands in the input holds no "&#13;": every '&' there begins a reference, which is handed
// on apart.
template <class Sink> template <class Value> void BasicFlatLines<Sink>::emitValueAsItStands(Value value)
{
    if (m_pending == Pending::Cdata) {
        emitNodeLine("#cdata-section", value);
    } else {
        emit(LineKind::Text, m_pendingView.isAscii, value, flat_lines_detail::kLineEnd);
    }
}

template <class Sink> std::string_view BasicFlatLines<Sink>::asView(TextKeepingCrLf text)
{
    m_cleanedValue.clear();
    flat_lines_detail::AppendWithoutCarriageReturns(m_cleanedValue, text.bytes);
    return m_cleanedValue;
}

template <class Sink> void BasicFlatLines<Sink>::ownPendingView()
{
    m_pendingValue.clear();
    appendPiece(m_pendingView);
    m_pendingIsView = false;
}

template <class Sink> void BasicFlatLines<Sink>::emitTextLine(std::string_view value)
{
    try {
        if (value.find(flat_lines_detail::kCarriageReturnReference) != std::string_view::npos) {
            m_cleanedValue.clear();
            flat_lines_detail::AppendWithoutCarriageReturnReferences(m_cleanedValue, value);
            value = m_cleanedValue;
        }
    } catch (const std::bad_alloc&) {
        throw FlattenFailure("Out of memory", LineKind::Text);
    }
    emit(LineKind::Text, false, value, flat_lines_detail::kLineEnd);
}

template <class Sink> template <class Value> void BasicFlatLines<Sink>::emitNodeLine(std::string_view name, Value value)
{
    emit(LineKind::Other, false, name, std::string_view(m_delimiter), value, flat_lines_detail::kLineEnd);
}

// A failure of the sink other than a write failure is reported with the kind of line it was building,
// by the sink itself when it says it does so. Such a sink is handed the pieces themselves, their
// number and the constant ones' sizes known, and writes them straight into its output.
template <class Sink>
template <class... Pieces>
void BasicFlatLines<Sink>::emit(LineKind kind, [[maybe_unused]] bool piecesAreAscii, Pieces... pieces)
{
    if (m_linesToSkip != 0) [[unlikely]] {
        --m_linesToSkip;
        return;
    }
    if constexpr (requires { requires Sink::kFailsAsLines; }) {
        // No exception frame per line; the path before the part not yet shown plain is not looked at,
        // nor are pieces known to be ASCII: a long value is copied and never read again.
        const std::size_t asciiFrom = piecesAreAscii ? m_pathLength : std::string_view::npos;
        if (m_sink.writeLine(kind, {m_plainPathLength, asciiFrom}, path(), pieces...)) {
            m_plainPathLength = m_pathLength;
        }
    } else {
        try {
            m_sink.line({path(), asView(pieces)...}, kind);
        } catch (...) {
            RethrowForLine(kind);
        }
    }
    ++m_linesHandedOn;
}

// The lines over any LineSink, for the table's tests, the fuzz targets and the window.
using FlatLines = BasicFlatLines<LineSink>;
extern template class BasicFlatLines<LineSink>;

} // namespace plexaroute
