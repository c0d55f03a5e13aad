// SPDX-License-Identifier: MIT
#include "flattener.h"

#include "xml_library.h"

#include <cstdint>
#include <cstring>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace plexaroute {
namespace {

// libxml2 takes chunk sizes as int; pieces of this size also keep its input buffer small.
constexpr std::size_t kMaxPiece = 256 * 1024;

constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";
constexpr std::string_view kCarriageReturnReference = "&#13;";
constexpr std::string_view kLineEnd = "\r\n";

// Without entities the parser delivers at most about twice what it reads (Latin-1 to UTF-8), so
// more than this is an entity expansion attack ("billion laughs" without a loop, or one large
// entity referenced many times) that would otherwise take memory and time without bound.
constexpr std::uint64_t kMaxExpansion = 5;
constexpr std::uint64_t kExpansionAllowance = 1 << 20;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A text node made only of blanks is not part of the tree, as in a DOM that drops ignorable blanks.
// Most such nodes are indentation, so runs of eight spaces are checked at once.
bool IsWhiteSpaceOnly(std::string_view text)
{
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;
    for (std::size_t at = 0; at < text.size();) {
        std::uint64_t word = 0;
        if (text.size() - at >= sizeof word) {
            std::memcpy(&word, text.data() + at, sizeof word);
        }
        if (word == kEightSpaces) {
            at += sizeof word;
        } else if (IsBlank(text[at])) {
            ++at;
        } else {
            return false;
        }
    }
    return true;
}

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

const char* Text(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The size-limit errors that libxml2 lifts with XML_PARSE_HUGE: the push parser reports a CDATA
// section, comment or processing instruction over 10 MB as a huge input lookup.
bool IsNodeSizeLimit(const xmlError& error)
{
    const std::string_view message = Text(reinterpret_cast<const xmlChar*>(error.message));
    return message.find("Huge input lookup") != std::string_view::npos ||
           message.find("too big found") != std::string_view::npos;
}

} // namespace

struct FlattenerState
{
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

    FlattenerState(LineSink& sink, std::string_view delimiter) : sink(sink), delimiter(delimiter) {}

    LineSink& sink;
    std::string delimiter;
    xmlParserCtxtPtr context = nullptr;
    std::string path; // the names of the open elements joined by the delimiter
    std::vector<Frame> frames;
    Pending pending = Pending::None;
    std::string pendingValue;
    std::string cleanedValue; // a text value without "&#13;", reused so that lines cost no allocation
    LineKind building = LineKind::None;
    unsigned long long lines = 0;
    std::uint64_t bytesFed = 0;       // input handed to the parser
    std::uint64_t bytesDelivered = 0; // names and character data the parser handed back
    bool sawEntityDeclaration = false;
    bool hitNodeSizeLimit = false;
    ConversionResult failure;
    std::string heldBack; // input not yet parsed, see Flattener::holdBackCdata

    // Inside a CDATA section of input that the parser reads without converting it (UTF-8), so
    // that its end can be recognised in the raw bytes.
    bool insideCdataSection() const
    {
        return context->instate == XML_PARSER_CDATA_SECTION && context->input && context->input->buf &&
               !context->input->buf->encoder;
    }

    static FlattenerState& of(void* parserContext)
    {
        return *static_cast<FlattenerState*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private);
    }

    bool stopped() const { return failure.status != ConversionStatus::Ok; }

    // Stops the parse with a parse error of our own at the parser's current position.
    void refuse(void* current, std::string description)
    {
        failure = {ConversionStatus::ParseError, std::move(description), xmlSAX2GetLineNumber(context),
                   xmlSAX2GetColumnNumber(context)};
        stop(current);
    }

    // libxml2 halts on bytes its encoding converter rejects without reporting an error to the
    // handler, so the halted parse would look like a complete, empty document.
    void checkChunk(int code)
    {
        if (code == XML_ERR_INVALID_ENCODING && !stopped()) {
            refuse(context, "Input conversion failed: the bytes do not match the declared encoding\n");
        }
    }

    // Counts what the parser delivers and refuses a document that expands far beyond its size.
    // False when refused: stopping the parser has freed the input the event's data points into.
    bool deliver(void* current, std::size_t size)
    {
        bytesDelivered += size;
        if (bytesDelivered > kExpansionAllowance + kMaxExpansion * bytesFed) {
            refuse(current, "Entity expansion exceeds five times the size of the document\n");
            return false;
        }
        return true;
    }

    // Character data counts against the expansion limit; it belongs to the tree only inside the root.
    bool takesCharacterData(void* current, std::size_t size) { return deliver(current, size) && !frames.empty(); }

    void stop(void* current)
    {
        xmlStopParser(context);
        if (current != context) {
            xmlStopParser(static_cast<xmlParserCtxtPtr>(current));
        }
    }

    // Runs one SAX event; no exception may cross libxml2's C frames, so failures become results.
    template <typename Event> void guarded(void* current, Event&& event)
    {
        if (stopped()) {
            return;
        }
        try {
            event();
        } catch (const WriteFailure& e) {
            failure = {ConversionStatus::WriteError, e.what()};
        } catch (const std::bad_alloc&) {
            failure = {ConversionStatus::FlattenError, "Out of memory", 0, 0, building};
        } catch (const std::exception& e) {
            failure = {ConversionStatus::FlattenError, e.what(), 0, 0, building};
        } catch (...) {
            failure = {ConversionStatus::FlattenError, "Unknown failure", 0, 0, building};
        }
        if (stopped()) {
            stop(current);
        }
    }

    void emit(LineKind kind, LinePieces pieces)
    {
        building = kind;
        sink.line(pieces, kind);
        ++lines;
        building = LineKind::None;
    }

    void emitTextLine(std::string_view value)
    {
        building = LineKind::Text;
        if (value.find(kCarriageReturnReference) != std::string_view::npos) {
            cleanedValue.clear();
            AppendWithoutCarriageReturnReferences(cleanedValue, value);
            value = cleanedValue;
        }
        emit(LineKind::Text, {path, delimiter, value, kLineEnd});
    }

    void emitNodeLine(std::string_view name, std::string_view value)
    {
        emit(LineKind::Other, {path, delimiter, name, delimiter, value, kLineEnd});
    }

    // Kept small enough to inline: most pending text is indentation, which ends here unwritten.
    void flushPending()
    {
        if (pending == Pending::Cdata || (pending == Pending::Text && !IsWhiteSpaceOnly(pendingValue))) {
            emitPending();
        }
        pending = Pending::None;
        pendingValue.clear();
    }

    [[gnu::noinline]] void emitPending()
    {
        frames.back().hasChildren = true;
        if (pending == Pending::Text) {
            emitTextLine(pendingValue);
        } else {
            emitNodeLine("#cdata-section", pendingValue);
        }
    }

    // libxml2 hands a long CDATA section over in several blocks; a block that directly follows
    // "<![CDATA[" in the input starts a new section, any other continues the current one.
    bool startsCdataSection(const xmlChar* value, int length) const
    {
        if (length == 0 || pending != Pending::Cdata) {
            return true;
        }
        const xmlParserInputPtr input = context->input;
        const auto at = reinterpret_cast<std::uintptr_t>(value);
        const auto base = reinterpret_cast<std::uintptr_t>(input->base);
        const auto end = reinterpret_cast<std::uintptr_t>(input->end);
        if (at < base + kCdataStart.size() || at > end) {
            return false;
        }
        return std::memcmp(value - kCdataStart.size(), kCdataStart.data(), kCdataStart.size()) == 0;
    }

    // A node other than an element below the root: ends pending text and counts as a child.
    void beginChildNode()
    {
        flushPending();
        frames.back().hasChildren = true;
    }
};

namespace {

using State = FlattenerState;

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                    int, int, const xmlChar**)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.deliver(ctx, std::strlen(Text(localName)) + std::strlen(Text(prefix)))) {
            return;
        }
        if (s.frames.empty()) {
            s.path.clear();
            s.frames.push_back({0, false});
        } else {
            s.beginChildNode();
            s.frames.push_back({s.path.size(), false});
            s.path.append(s.delimiter);
        }
        if (prefix) {
            s.path.append(Text(prefix)).push_back(':');
        }
        s.path.append(Text(localName));
    });
}

void OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        s.flushPending();
        const State::Frame frame = s.frames.back();
        // A childless element below the root gives "path D name D"; the path already ends in its name.
        if (!frame.hasChildren && s.frames.size() > 1) {
            s.emit(LineKind::Other, {s.path, s.delimiter, kLineEnd});
        }
        s.frames.pop_back();
        s.path.resize(frame.pathStart);
    });
}

void OnCharacters(void* ctx, const xmlChar* text, int length)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.takesCharacterData(ctx, static_cast<std::size_t>(length))) {
            return;
        }
        if (s.pending == State::Pending::Cdata) {
            s.flushPending();
        }
        s.pending = State::Pending::Text;
        s.pendingValue.append(Text(text), static_cast<std::size_t>(length));
    });
}

void OnCdataBlock(void* ctx, const xmlChar* text, int length)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.takesCharacterData(ctx, static_cast<std::size_t>(length))) {
            return;
        }
        if (s.startsCdataSection(text, length)) {
            s.flushPending();
        }
        s.pending = State::Pending::Cdata;
        s.pendingValue.append(Text(text), static_cast<std::size_t>(length));
    });
}

void OnComment(void* ctx, const xmlChar* value)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.deliver(ctx, std::strlen(Text(value)))) {
            return;
        }
        // Comments and processing instructions outside the root element are not part of its tree.
        if (s.frames.empty()) {
            return;
        }
        s.beginChildNode();
        s.emitNodeLine("#comment", Text(value));
    });
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.deliver(ctx, std::strlen(Text(target)) + std::strlen(Text(data)))) {
            return;
        }
        if (s.frames.empty()) {
            return;
        }
        s.beginChildNode();
        s.emitNodeLine(Text(target), Text(data));
    });
}

void OnEntityDeclaration(void* ctx, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                         xmlChar* content)
{
    State::of(ctx).sawEntityDeclaration = true;
    xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
}

// An external entity is never read, so a document that refers to one cannot be loaded.
xmlEntityPtr OnGetEntity(void* ctx, const xmlChar* name)
{
    xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
    if (entity && (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                   entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)) {
        State& s = State::of(ctx);
        if (!s.stopped()) {
            s.refuse(ctx, std::string("External entity '") + Text(name) + "' is not loaded\n");
        }
        return nullptr;
    }
    return entity;
}

void OnError(void* ctx, xmlErrorPtr error)
{
    // Namespace faults (an undeclared prefix such as gx:) do not stop a document from loading.
    if (!error || error->level < XML_ERR_ERROR || error->domain == XML_FROM_NAMESPACE) {
        return;
    }
    State& s = State::of(ctx);
    if (s.stopped()) {
        return;
    }
    s.failure = {ConversionStatus::ParseError, Text(reinterpret_cast<const xmlChar*>(error->message)), error->line,
                 error->int2};
    if (s.failure.description.empty()) {
        s.failure.description = "Unknown parser error";
    }
    s.hitNodeSizeLimit = IsNodeSizeLimit(*error);
    s.stop(ctx);
}

xmlSAXHandler MakeHandler()
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    xmlSAXVersion(&handler, 2); // the defaults keep the internal DTD's entities for expansion
    handler.startElement = nullptr;
    handler.endElement = nullptr;
    handler.startElementNs = OnStartElement;
    handler.endElementNs = OnEndElement;
    handler.characters = OnCharacters;
    handler.ignorableWhitespace = OnCharacters;
    handler.cdataBlock = OnCdataBlock;
    handler.comment = OnComment;
    handler.processingInstruction = OnProcessingInstruction;
    handler.entityDecl = OnEntityDeclaration;
    handler.getEntity = OnGetEntity;
    handler.reference = nullptr;
    handler.warning = nullptr;
    handler.error = nullptr;
    handler.fatalError = nullptr;
    handler.serror = OnError;
    return handler;
}

} // namespace

Flattener::Flattener(LineSink& sink, std::string_view delimiter, bool hugeNodes)
    : m_state(std::make_unique<FlattenerState>(sink, delimiter))
{
    EnsureXmlLibraryReady();
    xmlSAXHandler handler = MakeHandler();
    m_state->context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    if (!m_state->context) {
        throw std::bad_alloc();
    }
    m_state->context->_private = m_state.get();
    xmlCtxtUseOptions(m_state->context, XML_PARSE_NOENT | XML_PARSE_NONET | (hugeNodes ? XML_PARSE_HUGE : 0));
}

Flattener::~Flattener()
{
    if (m_state->context->myDoc) {
        xmlFreeDoc(m_state->context->myDoc);
    }
    xmlFreeParserCtxt(m_state->context);
}

bool Flattener::feed(std::string_view chunk)
{
    m_state->bytesFed += chunk.size();
    if (!m_state->heldBack.empty()) {
        return holdBackCdata(chunk);
    }
    while (!chunk.empty() && !m_state->stopped()) {
        if (m_state->insideCdataSection()) {
            return holdBackCdata(chunk);
        }
        const std::size_t piece = std::min(chunk.size(), kMaxPiece);
        parse(chunk.substr(0, piece));
        chunk.remove_prefix(piece);
    }
    return !m_state->stopped();
}

// While a CDATA section is open, libxml2's push parser hands over one small block per call and
// searches its whole buffer for the section's end each time, which grows quadratically with the
// section. Holding the input back until the end is in sight lets it find the end in one search.
bool Flattener::holdBackCdata(std::string_view chunk)
{
    std::string& held = m_state->heldBack;
    const std::size_t searchFrom = held.size() < 2 ? 0 : held.size() - 2;
    held.append(chunk);
    if (held.find(kCdataEnd, searchFrom) == std::string::npos) {
        return true;
    }
    const std::string input = std::move(held);
    held.clear();
    parse(input);
    return !m_state->stopped();
}

void Flattener::parse(std::string_view input)
{
    while (!input.empty() && !m_state->stopped()) {
        const std::size_t piece = std::min<std::size_t>(input.size(), std::numeric_limits<int>::max());
        m_state->checkChunk(xmlParseChunk(m_state->context, input.data(), static_cast<int>(piece), 0));
        input.remove_prefix(piece);
    }
}

ConversionResult Flattener::finish()
{
    if (m_state->bytesFed == 0) {
        // The push parser would call an empty input "extra content"; say what it is.
        m_state->failure = {ConversionStatus::ParseError, "Document is empty\n", 1, 1};
    }
    parse(std::exchange(m_state->heldBack, {}));
    if (!m_state->stopped()) {
        m_state->checkChunk(xmlParseChunk(m_state->context, nullptr, 0, 1));
    }
    if (!m_state->stopped() && !m_state->context->wellFormed) {
        m_state->failure = {ConversionStatus::ParseError, "The document is not well-formed",
                            xmlSAX2GetLineNumber(m_state->context), xmlSAX2GetColumnNumber(m_state->context)};
    }
    return m_state->failure;
}

unsigned long long Flattener::linesWritten() const
{
    return m_state->lines;
}

bool Flattener::mayRetryWithHugeNodes() const
{
    return m_state->hitNodeSizeLimit && !m_state->sawEntityDeclaration;
}

ConversionResult FlattenWithRetry(LineSink& sink, std::string_view delimiter,
                                  const std::function<ConversionResult(Flattener&)>& parse)
{
    unsigned long long alreadyWritten = 0;
    {
        Flattener first(sink, delimiter);
        ConversionResult result = parse(first);
        if (result || !first.mayRetryWithHugeNodes()) {
            return result;
        }
        alreadyWritten = first.linesWritten();
    }
    SkippingLineSink rest(sink, alreadyWritten);
    Flattener second(rest, delimiter, true);
    return parse(second);
}

ConversionResult FlattenString(std::string_view document, std::string_view delimiter, std::string& output)
{
    StringLineSink sink(output);
    return FlattenWithRetry(sink, delimiter, [&](Flattener& flattener) {
        flattener.feed(document);
        return flattener.finish();
    });
}

} // namespace plexaroute
