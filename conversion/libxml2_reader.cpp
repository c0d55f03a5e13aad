// SPDX-License-Identifier: MIT
#include "libxml2_reader.h"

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

// Without entities the parser delivers at most about twice what it reads (Latin-1 to UTF-8), so
// more than this is an entity expansion attack ("billion laughs" without a loop, or one large
// entity referenced many times) that would otherwise take memory and time without bound.
constexpr std::uint64_t kMaxExpansion = 5;
constexpr std::uint64_t kExpansionAllowance = 1 << 20;

std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::string_view View(const xmlChar* text, int length)
{
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

// The size-limit errors that libxml2 lifts with XML_PARSE_HUGE: the push parser reports a CDATA
// section, comment or processing instruction over 10 MB as a huge input lookup.
bool IsNodeSizeLimit(const xmlError& error)
{
    const std::string_view message = View(reinterpret_cast<const xmlChar*>(error.message));
    return message.find("Huge input lookup") != std::string_view::npos ||
           message.find("too big found") != std::string_view::npos;
}

// Passes lines on and counts them.
class CountingLineSink : public LineSink
{
public:
    explicit CountingLineSink(LineSink& next) : m_next(next) {}
    void line(LinePieces pieces, LineKind kind) override
    {
        m_next.line(pieces, kind);
        ++m_count;
    }
    unsigned long long count() const { return m_count; }

private:
    LineSink& m_next;
    unsigned long long m_count = 0;
};

// One pass of libxml2's SAX2 push parser over a document, reporting to one consumer.
struct ReaderState
{
    ReaderState(XmlEvents& events) : events(events) {}

    XmlEvents& events;
    xmlParserCtxtPtr context = nullptr;
    std::size_t depth = 0;     // open elements
    bool lastWasCdata = false; // the last event reported was a piece of a CDATA section
    std::vector<XmlAttribute> attributes;
    std::uint64_t bytesFed = 0;       // input handed to the parser
    std::uint64_t bytesDelivered = 0; // names and character data the parser handed back
    bool sawEntityDeclaration = false;
    bool hitNodeSizeLimit = false;
    ConversionResult failure;
    std::string heldBack; // input not yet parsed, see HoldBackCdata

    // Inside a CDATA section of input that the parser reads without converting it (UTF-8), so
    // that its end can be recognised in the raw bytes.
    bool insideCdataSection() const
    {
        return context->instate == XML_PARSER_CDATA_SECTION && context->input && context->input->buf &&
               !context->input->buf->encoder;
    }

    static ReaderState& of(void* parserContext)
    {
        return *static_cast<ReaderState*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private);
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
    bool takesCharacterData(void* current, std::size_t size) { return deliver(current, size) && depth > 0; }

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
        } catch (const FlattenFailure& e) {
            failure = {ConversionStatus::FlattenError, e.what(), 0, 0, e.kind()};
        } catch (const std::bad_alloc&) {
            failure = {ConversionStatus::FlattenError, "Out of memory"};
        } catch (const std::exception& e) {
            failure = {ConversionStatus::FlattenError, e.what()};
        } catch (...) {
            failure = {ConversionStatus::FlattenError, "Unknown failure"};
        }
        if (stopped()) {
            stop(current);
        }
    }

    // libxml2 hands a long CDATA section over in several blocks; a block that directly follows
    // "<![CDATA[" in the input starts a new section, any other continues the current one.
    bool startsCdataSection(const xmlChar* value, int length) const
    {
        if (length == 0 || !lastWasCdata) {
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
};

using State = ReaderState;

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.deliver(ctx, View(localName).size() + View(prefix).size())) {
            return;
        }
        s.attributes.clear();
        // Five pointers per attribute: local name, prefix, namespace, value start, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* attribute = attributes + 5 * i;
            s.attributes.push_back({View(attribute[1]), View(attribute[0]),
                                    View(attribute[3], static_cast<int>(attribute[4] - attribute[3]))});
        }
        s.lastWasCdata = false;
        ++s.depth;
        s.events.startElement(View(prefix), View(localName), s.attributes);
    });
}

void OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        s.lastWasCdata = false;
        --s.depth;
        s.events.endElement();
    });
}

void OnCharacters(void* ctx, const xmlChar* text, int length)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.takesCharacterData(ctx, static_cast<std::size_t>(length))) {
            return;
        }
        s.lastWasCdata = false;
        s.events.text(View(text, length));
    });
}

void OnCdataBlock(void* ctx, const xmlChar* text, int length)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.takesCharacterData(ctx, static_cast<std::size_t>(length))) {
            return;
        }
        const bool opensSection = s.startsCdataSection(text, length);
        s.lastWasCdata = true;
        s.events.cdata(View(text, length), opensSection);
    });
}

void OnComment(void* ctx, const xmlChar* value)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        // Comments and processing instructions outside the root element are not part of its tree.
        if (!s.deliver(ctx, View(value).size()) || s.depth == 0) {
            return;
        }
        s.lastWasCdata = false;
        s.events.comment(View(value));
    });
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    State& s = State::of(ctx);
    s.guarded(ctx, [&] {
        if (!s.deliver(ctx, View(target).size() + View(data).size()) || s.depth == 0) {
            return;
        }
        s.lastWasCdata = false;
        s.events.processingInstruction(View(target), View(data));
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
            s.refuse(ctx, "External entity '" + std::string(View(name)) + "' is not loaded\n");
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
    s.failure = {ConversionStatus::ParseError, std::string(View(reinterpret_cast<const xmlChar*>(error->message))),
                 error->line, error->int2};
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

// One pass of the push parser: the input is fed to it in chunks.
class PushPass
{
public:
    // `hugeNodes` lifts libxml2's 10 MB limit on a single CDATA section, comment or processing
    // instruction; only for a document known to declare no entities of its own.
    PushPass(XmlEvents& events, bool hugeNodes) : m_state(events)
    {
        EnsureXmlLibraryReady();
        xmlSAXHandler handler = MakeHandler();
        m_state.context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
        if (!m_state.context) {
            throw std::bad_alloc();
        }
        m_state.context->_private = &m_state;
        xmlCtxtUseOptions(m_state.context, XML_PARSE_NOENT | XML_PARSE_NONET | (hugeNodes ? XML_PARSE_HUGE : 0));
    }
    ~PushPass()
    {
        if (m_state.context->myDoc) {
            xmlFreeDoc(m_state.context->myDoc);
        }
        xmlFreeParserCtxt(m_state.context);
    }
    PushPass(const PushPass&) = delete;
    PushPass& operator=(const PushPass&) = delete;

    ConversionResult run(InputSource& input, ProgressObserver* progress)
    {
        std::vector<char> chunk(kMaxPiece);
        for (;;) {
            if (progress && !progress->update(input.bytesRead(), input.total())) {
                return {ConversionStatus::Cancelled, "Cancelled"};
            }
            std::size_t count = 0;
            try {
                count = input.read(chunk);
            } catch (const InputFailure& e) {
                return {ConversionStatus::ParseError, e.what(), 0, 0};
            }
            if (count == 0 || !feed({chunk.data(), count})) {
                break;
            }
        }
        return finish();
    }

    // True when the parse stopped at the size limit of a single node in a document that declared
    // no entities: parsing it again with `hugeNodes` is then safe.
    bool mayRetryWithHugeNodes() const { return m_state.hitNodeSizeLimit && !m_state.sawEntityDeclaration; }

private:
    bool feed(std::string_view chunk)
    {
        m_state.bytesFed += chunk.size();
        if (!m_state.heldBack.empty()) {
            return holdBackCdata(chunk);
        }
        while (!chunk.empty() && !m_state.stopped()) {
            if (m_state.insideCdataSection()) {
                return holdBackCdata(chunk);
            }
            const std::size_t piece = std::min(chunk.size(), kMaxPiece);
            parse(chunk.substr(0, piece));
            chunk.remove_prefix(piece);
        }
        return !m_state.stopped();
    }

    // While a CDATA section is open, libxml2's push parser hands over one small block per call and
    // searches its whole buffer for the section's end each time, which grows quadratically with the
    // section. Holding the input back until the end is in sight lets it find the end in one search.
    bool holdBackCdata(std::string_view chunk)
    {
        std::string& held = m_state.heldBack;
        const std::size_t searchFrom = held.size() < 2 ? 0 : held.size() - 2;
        held.append(chunk);
        if (held.find(kCdataEnd, searchFrom) == std::string::npos) {
            return true;
        }
        const std::string input = std::move(held);
        held.clear();
        parse(input);
        return !m_state.stopped();
    }

    void parse(std::string_view input)
    {
        while (!input.empty() && !m_state.stopped()) {
            const std::size_t piece = std::min<std::size_t>(input.size(), std::numeric_limits<int>::max());
            m_state.checkChunk(xmlParseChunk(m_state.context, input.data(), static_cast<int>(piece), 0));
            input.remove_prefix(piece);
        }
    }

    ConversionResult finish()
    {
        if (m_state.bytesFed == 0) {
            // The push parser would call an empty input "extra content"; say what it is.
            m_state.failure = {ConversionStatus::ParseError, "Document is empty\n", 1, 1};
        }
        parse(std::exchange(m_state.heldBack, {}));
        if (!m_state.stopped()) {
            m_state.checkChunk(xmlParseChunk(m_state.context, nullptr, 0, 1));
        }
        if (!m_state.stopped() && !m_state.context->wellFormed) {
            m_state.failure = {ConversionStatus::ParseError, "The document is not well-formed",
                               xmlSAX2GetLineNumber(m_state.context), xmlSAX2GetColumnNumber(m_state.context)};
        }
        return m_state.failure;
    }

    ReaderState m_state;
};

} // namespace

ConversionResult ReadXml(InputSource& input, LineSink& sink, const XmlConsumerFactory& makeConsumer,
                         ProgressObserver* progress)
{
    unsigned long long alreadyWritten = 0;
    {
        CountingLineSink counted(sink);
        const std::unique_ptr<XmlEvents> consumer = makeConsumer(counted);
        PushPass first(*consumer, false);
        ConversionResult result = first.run(input, progress);
        if (result || !first.mayRetryWithHugeNodes()) {
            return result;
        }
        try {
            input.rewind();
        } catch (const InputFailure&) {
            return result; // a pipe cannot be read twice
        }
        alreadyWritten = counted.count();
    }
    SkippingLineSink rest(sink, alreadyWritten);
    const std::unique_ptr<XmlEvents> consumer = makeConsumer(rest);
    PushPass second(*consumer, true);
    return second.run(input, progress);
}

} // namespace plexaroute
