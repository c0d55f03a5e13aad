// SPDX-License-Identifier: MIT
#include "flat_lines.h"

#include "xml_chars.h"

#include <new>

namespace plexaroute {
namespace {

constexpr std::string_view kCarriageReturnReference = "&#13;";
constexpr std::string_view kLineEnd = "\r\n";
// Pending text longer than this that is white space only so far is set aside in a temporary file:
// it is most likely dropped, and a run of blanks must not take memory by its length.
constexpr std::size_t kLongestBlanksInMemory = 1 << 20;

// Appends `value` without the five characters "&#13;", in one left-to-right pass.
void AppendWithoutCarriageReturnReferences(std::string& out, std::string_view value)
{
    std::size_t from = 0;
    for (std::size_t at = value.find(kCarriageReturnReference); at != std::string_view::npos;
         at = value.find(kCarriageReturnReference, from)) {
        out.append(value.substr(from, at - from));
        from = at + kCarriageReturnReference.size();
    }
    out.append(value.substr(from));
}

} // namespace

void FlatLines::startElement(std::string_view prefix, std::string_view localName, std::span<const XmlAttribute>)
{
    if (m_frames.empty()) {
        m_path.clear();
        m_frames.push_back({0, false});
    } else {
        beginChildNode();
        m_frames.push_back({m_path.size(), false});
        m_path.append(m_delimiter);
    }
    if (!prefix.empty()) {
        m_path.append(prefix).push_back(':');
    }
    m_path.append(localName);
}

void FlatLines::endElement()
{
    flushPending();
    const Frame frame = m_frames.back();
    // A childless element below the root gives "path D name D"; the path already ends in its name.
    if (!frame.hasChildren && m_frames.size() > 1) {
        emit(LineKind::Other, {m_path, m_delimiter, kLineEnd});
    }
    m_frames.pop_back();
    m_path.resize(frame.pathStart);
}

void FlatLines::text(std::string_view piece)
{
    if (m_pending == Pending::Cdata) {
        flushPending();
    }
    m_pending = Pending::Text;
    m_pendingValue.append(piece);
    if (m_pendingValue.size() > kLongestBlanksInMemory) [[unlikely]] {
        setBlanksAside();
    }
}

void FlatLines::cdata(std::string_view piece, bool opensSection)
{
    if (opensSection) {
        flushPending();
    }
    m_pending = Pending::Cdata;
    m_pendingValue.append(piece);
}

void FlatLines::comment(std::string_view value)
{
    beginChildNode();
    emitNodeLine("#comment", value);
}

void FlatLines::processingInstruction(std::string_view target, std::string_view data)
{
    beginChildNode();
    emitNodeLine(target, data);
}

void FlatLines::restart()
{
    m_path.clear();
    m_frames.clear();
    m_pending = Pending::None;
    m_pendingValue.clear();
    forgetBlanksSetAside();
    m_linesToSkip = m_linesHandedOn;
}

// A node other than an element below the root: ends pending text and counts as a child.
void FlatLines::beginChildNode()
{
    flushPending();
    m_frames.back().hasChildren = true;
}

// Kept small enough to inline: most pending text is indentation, which ends here unwritten.
void FlatLines::flushPending()
{
    if (m_pending == Pending::Cdata || (m_pending == Pending::Text && !IsXmlBlankOnly(m_pendingValue))) {
        emitPending();
    }
    m_pending = Pending::None;
    m_pendingValue.clear();
    if (m_blanksSetAside) [[unlikely]] {
        forgetBlanksSetAside();
    }
}

void FlatLines::setBlanksAside()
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

void FlatLines::forgetBlanksSetAside()
{
    m_blanks.clear();
    m_blanksSetAside = false;
    m_pendingIsKept = false;
}

void FlatLines::emitPending()
{
    m_frames.back().hasChildren = true;
    if (!m_blanks.empty()) {
        m_blanks.moveInFrontOf(m_pendingValue);
    }
    if (m_pending == Pending::Text) {
        emitTextLine(m_pendingValue);
    } else {
        emitNodeLine("#cdata-section", m_pendingValue);
    }
}

void FlatLines::emitTextLine(std::string_view value)
{
    try {
        if (value.find(kCarriageReturnReference) != std::string_view::npos) {
            m_cleanedValue.clear();
            AppendWithoutCarriageReturnReferences(m_cleanedValue, value);
            value = m_cleanedValue;
        }
    } catch (const std::bad_alloc&) {
        throw FlattenFailure("Out of memory", LineKind::Text);
    }
    emit(LineKind::Text, {m_path, m_delimiter, value, kLineEnd});
}

void FlatLines::emitNodeLine(std::string_view name, std::string_view value)
{
    emit(LineKind::Other, {m_path, m_delimiter, name, m_delimiter, value, kLineEnd});
}

// A failure of the sink other than a write failure is reported with the kind of line it was building.
void FlatLines::emit(LineKind kind, LinePieces pieces)
{
    if (m_linesToSkip != 0) [[unlikely]] {
        --m_linesToSkip;
        return;
    }
    try {
        m_sink.line(pieces, kind);
        ++m_linesHandedOn;
    } catch (const WriteFailure&) {
        throw;
    } catch (const FlattenFailure&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw FlattenFailure("Out of memory", kind);
    } catch (const std::exception& e) {
        throw FlattenFailure(e.what(), kind);
    } catch (...) {
        throw FlattenFailure("Unknown failure", kind);
    }
}

} // namespace plexaroute
