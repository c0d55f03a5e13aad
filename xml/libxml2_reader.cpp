// SPDX-License-Identifier: MIT
#include "libxml2_reader.h"

#include "attribute_count_guard.h"
#include "start_over.h"
#include "xml_library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace plexaroute {
namespace {

// The input is read in chunks of this size; libxml2 takes it from there in smaller reads.
constexpr std::size_t kChunkSize = 256 * 1024;

// Without entities the parser delivers at most about twice what it reads (Latin-1 to UTF-8), so
// more than this is an entity expansion attack ("billion laughs" without a loop, or one large
// entity referenced many times) that would otherwise take memory and time without bound.
constexpr std::uint64_t kMaxExpansion = 5;
constexpr std::uint64_t kExpansionAllowance = 1 << 20;

constexpr const char* kExtraContent = "Extra content at the end of the document\n";
constexpr const char* kConversionFailed = "Input conversion failed: the bytes do not match the declared encoding\n";

// An absent text (a processing instruction without data, a name without a prefix) is an empty
// one that still points somewhere: its pieces are copied with memcpy.
std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view("");
}

std::string_view View(const xmlChar* text, std::size_t length)
{
    return {reinterpret_cast<const char*>(text), length};
}

// The errors libxml2 raises at one of the limits XML_PARSE_HUGE lifts: a name over 50,000 bytes; a
// CDATA section, comment, processing instruction or attribute value over 10 MB; nesting deeper
// than 256 elements. The same codes stand for real faults (an unterminated section, an internal
// error), which a second pass reports again.
bool IsHugeOptionLimit(int code)
{
    switch (code) {
    case XML_ERR_NAME_TOO_LONG:
    case XML_ERR_CDATA_NOT_FINISHED:
    case XML_ERR_COMMENT_NOT_FINISHED:
    case XML_ERR_PI_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_INTERNAL_ERROR:
        return true;
    default:
        return false;
    }
}

// An error from the encoding converters, raised outside the parser while it reads.
bool IsConversionError(const xmlError& error)
{
    return error.domain == XML_FROM_I18N || (error.domain == XML_FROM_IO && error.code == XML_IO_ENCODER);
}

// One pass of libxml2's SAX2 parser over a document: what the callbacks share. libxml2 hands it to
// every callback as the user data; the parser context is passed on where libxml2's own SAX2
// handlers need it.
struct ReaderState
{
    ReaderState(InputSource& input, XmlEvents& events, ProgressObserver* progress)
        : input(input), events(events), progress(progress)
    {
    }

    InputSource& input;
    XmlEvents& events;
    ProgressObserver* progress;
    xmlParserCtxtPtr context = nullptr;
    std::vector<char> chunk = std::vector<char>(kChunkSize);
    std::span<const char> piece; // the bytes read last, in `chunk` or lent by the input
    std::size_t pieceAt = 0;
    std::size_t depth = 0; // open elements
    std::vector<XmlAttribute> attributes;
    AttributeCountGuard attributeGuard;
    bool guardRefused = false;
    std::uint64_t bytesGiven = 0;      // input handed to the parser
    std::uint64_t bytesDelivered = 0;  // names, attribute values and character data the parser handed back
    std::uint64_t bytesOfEntities = 0; // the text of every internal entity each time it is referenced
    bool sawEntityDeclaration = false;
    std::unordered_map<std::string, std::size_t> defaultAttributes; // by element name
    bool conversionFailed = false;                                  // the encoding converter rejected some of the input
    std::optional<int> firstErrorCode;            // libxml2's code of the error that stopped the parse
    ConversionResult failure;                     // the parser's first error, or ours
    std::optional<ConversionResult> inputFailure; // a read, archive or cancel failure: it decides

    static ReaderState& of(void* userData) { return *static_cast<ReaderState*>(userData); }

    bool stopped() const { return failure.status != ConversionStatus::Ok || inputFailure; }

    // Stops the parse with a parse error of our own at the parser's current position.
    void refuse(std::string description)
    {
        failure = {ConversionStatus::ParseError, std::move(description), xmlSAX2GetLineNumber(context),
                   xmlSAX2GetColumnNumber(context)};
        xmlStopParser(context);
    }

    // Keeps the first error and stops there: libxml2 would go on and keep a later, misleading one.
    void takeError(const xmlError& error)
    {
        if (error.level < XML_ERR_ERROR || stopped()) {
            return;
        }
        // Raised while libxml2 fills its input buffer, where stopping the parser would pull the buffer
        // from under it. The converted text ends before the bytes that failed, so the parser soon
        // stops at them with an error of its own: that is the position to report.
        if (IsConversionError(error)) {
            conversionFailed = true;
            return;
        }
        // Only a fatal error breaks well-formedness. The others are validity errors (a redefined
        // element, an undeclared entity where an unread external subset may declare it) and namespace
        // faults (an undeclared prefix such as gx:): a reader that does not validate loads the document.
        if (error.level < XML_ERR_FATAL) {
            return;
        }
        if (conversionFailed) {
            failure = {ConversionStatus::ParseError, kConversionFailed, error.line, error.int2};
        } else {
            firstErrorCode = error.code;
            failure = {ConversionStatus::ParseError, error.message ? error.message : "Unknown parser error", error.line,
                       error.int2};
        }
        xmlStopParser(context);
    }

    // Fills `buffer` completely unless the input ends or fails: libxml2 2.9 mishandles short reads
    // (a byte-order mark or a CR LF pair split across two reads).
    int read(char* buffer, int length)
    {
        std::size_t filled = 0;
        while (filled < static_cast<std::size_t>(length) && (pieceAt < piece.size() || refill())) {
            const std::size_t count = std::min(static_cast<std::size_t>(length) - filled, piece.size() - pieceAt);
            std::memcpy(buffer + filled, piece.data() + pieceAt, count);
            pieceAt += count;
            filled += count;
        }
        if (!inputFailure) {
            guard({buffer, filled});
        }
        // -1 ends the parse: libxml2 reads nothing more and sees the end of its input.
        if (inputFailure) {
            return -1;
        }
        bytesGiven += filled;
        return static_cast<int>(filled);
    }

    // Refuses what the guard refuses, before libxml2 reads it. The position is taken when the parse
    // has ended, at the bytes libxml2 was given: inside the tag that has too many attributes.
    void guard(std::string_view bytes)
    {
        try {
            if (!attributeGuard.scan(bytes)) {
                inputFailure = ConversionResult{ConversionStatus::ParseError, attributeGuard.refusal()};
                guardRefused = true;
            }
        } catch (const std::bad_alloc&) {
            inputFailure = ConversionResult{ConversionStatus::FlattenError, "Out of memory"};
        }
    }

    // Reads the next piece; false at the end of the input or on a failure, which is recorded.
    bool refill()
    {
        if (inputFailure) {
            return false;
        }
        if (progress && !progress->update(input.bytesRead(), input.total())) {
            inputFailure = ConversionResult{ConversionStatus::Cancelled, "Cancelled"};
            return false;
        }
        piece = {};
        try {
            piece = input.readView(chunk);
        } catch (const InputFailure& e) {
            inputFailure = ResultOfInputFailure(e);
        } catch (const std::bad_alloc&) {
            inputFailure = ConversionResult{ConversionStatus::FlattenError, "Out of memory"};
        }
        pieceAt = 0;
        return !inputFailure && !piece.empty();
    }

    // Counts what the parser delivers and refuses a document that expands far beyond its size.
    bool deliver(std::size_t size)
    {
        bytesDelivered += size;
        return withinExpansionBound(bytesDelivered);
    }

    // Counts an entity's text as it is referenced. An element's attribute values are expanded whole
    // before the element is delivered, so one element with many references would otherwise take
    // time and memory without bound before deliver() sees any of it.
    bool expandEntity(std::size_t size)
    {
        bytesOfEntities += size;
        return withinExpansionBound(bytesOfEntities);
    }

    bool withinExpansionBound(std::uint64_t produced)
    {
        if (produced > kExpansionAllowance + kMaxExpansion * bytesGiven) {
            refuse("Entity expansion exceeds five times the size of the document\n");
            return false;
        }
        return true;
    }

    // Runs one SAX event; no exception may cross libxml2's C frames, so failures become results.
    template <typename Event> void guarded(Event&& event)
    {
        if (stopped()) {
            return;
        }
        try {
            event();
        } catch (...) {
            failure = ResultOfConsumerFailure();
        }
        if (stopped()) {
            xmlStopParser(context);
        }
    }

    // Character data counts against the expansion limit; it belongs to the tree only inside the root.
    template <typename Event> void characterData(std::size_t size, Event&& event)
    {
        guarded([&] {
            if (deliver(size) && depth > 0) {
                event();
            }
        });
    }
};

using State = ReaderState;

int OnRead(void* state, char* buffer, int length)
{
    return State::of(state).read(buffer, length);
}

int OnClose(void*)
{
    return 0;
}

void OnStartElement(void* state, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes)
{
    State& s = State::of(state);
    const std::string_view name = View(localName);
    const std::string_view namePrefix = View(prefix);
    s.guarded([&] {
        s.attributes.clear();
        // Attribute values count too: an entity referenced in them, or a default value the document
        // type gives every element, expands as character data does.
        std::size_t size = name.size() + namePrefix.size();
        // Five pointers per attribute: local name, prefix, namespace, value start, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* attribute = attributes + 5 * i;
            s.attributes.push_back({View(attribute[1]), View(attribute[0]),
                                    View(attribute[3], static_cast<std::size_t>(attribute[4] - attribute[3]))});
            size += s.attributes.back().prefix.size() + s.attributes.back().localName.size() +
                    s.attributes.back().value.size();
        }
        if (!s.deliver(size)) {
            return;
        }
        ++s.depth;
        s.events.startElement(namePrefix, name, s.attributes);
    });
}

void OnEndElement(void* state, const xmlChar*, const xmlChar*, const xmlChar*)
{
    State& s = State::of(state);
    s.guarded([&] {
        --s.depth;
        s.events.endElement();
    });
}

void OnCharacters(void* state, const xmlChar* text, int length)
{
    State& s = State::of(state);
    const auto size = static_cast<std::size_t>(length);
    s.characterData(size, [&] { s.events.text(View(text, size)); });
}

// libxml2's pull parser hands each CDATA section over whole, in one call.
void OnCdataBlock(void* state, const xmlChar* text, int length)
{
    State& s = State::of(state);
    const auto size = static_cast<std::size_t>(length);
    s.characterData(size, [&] { s.events.cdata(View(text, size), true); });
}

void OnComment(void* state, const xmlChar* value)
{
    State& s = State::of(state);
    // Comments and processing instructions outside the root element are not part of its tree.
    s.characterData(View(value).size(), [&] { s.events.comment(View(value)); });
}

void OnProcessingInstruction(void* state, const xmlChar* target, const xmlChar* data)
{
    State& s = State::of(state);
    s.characterData(View(target).size() + View(data).size(),
                    [&] { s.events.processingInstruction(View(target), View(data)); });
}

void OnEntityDeclaration(void* state, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                         xmlChar* content)
{
    State& s = State::of(state);
    s.sawEntityDeclaration = true;
    // A start tag lies whole in one entity's text, which the guard passed over as a value of the
    // document type: libxml2 reads that text as content where the entity is referenced.
    if (content && type == XML_INTERNAL_GENERAL_ENTITY && !s.stopped() && !AttributeCounter().scan(View(content))) {
        s.refuse(TooManyAttributesRefusal());
        return;
    }
    xmlSAX2EntityDecl(s.context, name, type, publicId, systemId, content);
}

// libxml2 keeps every default an attribute declaration gives, whether it comes from the internal
// subset or a parameter entity: each is counted here before the next is read.
void OnAttributeDeclaration(void* state, const xmlChar* element, const xmlChar* name, int type, int def,
                            const xmlChar* defaultValue, xmlEnumerationPtr tree)
{
    State& s = State::of(state);
    if (defaultValue && def != XML_ATTRIBUTE_IMPLIED && def != XML_ATTRIBUTE_REQUIRED && !s.stopped() &&
        ++s.defaultAttributes[std::string(View(element))] > kMaxDefaultAttributes) {
        s.refuse("The document type gives element " + std::string(View(element)) + " more than " +
                 std::to_string(kMaxDefaultAttributes) + " attributes with a default value\n");
        xmlFreeEnumeration(tree);
        return;
    }
    xmlSAX2AttributeDecl(s.context, element, name, type, def, defaultValue, tree);
}

// An external entity is never read, so a document that refers to one cannot be loaded.
xmlEntityPtr OnGetEntity(void* state, const xmlChar* name)
{
    State& s = State::of(state);
    xmlEntityPtr entity = xmlSAX2GetEntity(s.context, name);
    if (entity && (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                   entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)) {
        if (!s.stopped()) {
            s.refuse("External entity '" + std::string(View(name)) + "' is not loaded\n");
        }
        return nullptr;
    }
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && !s.stopped() &&
        !s.expandEntity(static_cast<std::size_t>(std::max(entity->length, 0)))) {
        return nullptr;
    }
    return entity;
}

void OnError(void* state, xmlErrorPtr error)
{
    if (error) {
        State::of(state).takeError(*error);
    }
}

// libxml2's own SAX2 handler, which keeps the document type (the entities) in the parser context.
template <auto Sax2Handler, typename... Args>
auto ForwardToSax2(void* state, Args... args) -> decltype(Sax2Handler(nullptr, args...))
{
    return Sax2Handler(State::of(state).context, args...);
}

xmlSAXHandler MakeHandler()
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = ForwardToSax2<xmlSAX2StartDocument>;
    handler.endDocument = ForwardToSax2<xmlSAX2EndDocument>;
    handler.internalSubset = ForwardToSax2<xmlSAX2InternalSubset>;
    handler.isStandalone = ForwardToSax2<xmlSAX2IsStandalone>;
    handler.hasInternalSubset = ForwardToSax2<xmlSAX2HasInternalSubset>;
    handler.hasExternalSubset = ForwardToSax2<xmlSAX2HasExternalSubset>;
    handler.resolveEntity = ForwardToSax2<xmlSAX2ResolveEntity>;
    handler.getParameterEntity = ForwardToSax2<xmlSAX2GetParameterEntity>;
    handler.attributeDecl = OnAttributeDeclaration;
    handler.elementDecl = ForwardToSax2<xmlSAX2ElementDecl>;
    handler.notationDecl = ForwardToSax2<xmlSAX2NotationDecl>;
    handler.unparsedEntityDecl = ForwardToSax2<xmlSAX2UnparsedEntityDecl>;
    handler.entityDecl = OnEntityDeclaration;
    handler.getEntity = OnGetEntity;
    handler.startElementNs = OnStartElement;
    handler.endElementNs = OnEndElement;
    handler.characters = OnCharacters;
    handler.ignorableWhitespace = OnCharacters;
    handler.cdataBlock = OnCdataBlock;
    handler.comment = OnComment;
    handler.processingInstruction = OnProcessingInstruction;
    handler.serror = OnError;
    return handler;
}

// One pass of libxml2's pull parser, which reads the input through OnRead.
class PullPass
{
public:
    // `hugeNodes` lifts libxml2's limits (XML_PARSE_HUGE); only for a document known to declare no
    // entities of its own.
    PullPass(InputSource& input, XmlEvents& events, ProgressObserver* progress, bool hugeNodes)
        : m_state(input, events, progress)
    {
        EnsureXmlLibraryReady();
        xmlSAXHandler handler = MakeHandler();
        m_state.context = xmlCreateIOParserCtxt(&handler, &m_state, OnRead, OnClose, &m_state, XML_CHAR_ENCODING_NONE);
        if (!m_state.context) {
            throw std::bad_alloc();
        }
        xmlCtxtUseOptions(m_state.context, XML_PARSE_NOENT | XML_PARSE_NONET | (hugeNodes ? XML_PARSE_HUGE : 0));
    }
    ~PullPass()
    {
        xmlCtxtReset(m_state.context); // frees the document that holds the entity declarations
        xmlFreeParserCtxt(m_state.context);
    }
    PullPass(const PullPass&) = delete;
    PullPass& operator=(const PullPass&) = delete;

    ConversionResult run()
    {
        int outcome = 0;
        {
            ThreadErrorRoute route(&m_state, OnError);
            outcome = xmlParseDocument(m_state.context);
        }
        if (m_state.guardRefused) {
            m_state.inputFailure->line = xmlSAX2GetLineNumber(m_state.context);
            m_state.inputFailure->column = xmlSAX2GetColumnNumber(m_state.context);
        }
        if (m_state.inputFailure) {
            return *m_state.inputFailure;
        }
        if ((outcome != 0 || m_state.conversionFailed) && !m_state.stopped()) {
            m_state.failure = {ConversionStatus::ParseError,
                               m_state.conversionFailed ? kConversionFailed : "The document is not well-formed",
                               xmlSAX2GetLineNumber(m_state.context), xmlSAX2GetColumnNumber(m_state.context)};
        }
        if (!m_state.stopped() && inputRemains()) {
            m_state.failure = {ConversionStatus::ParseError, kExtraContent, xmlSAX2GetLineNumber(m_state.context),
                               xmlSAX2GetColumnNumber(m_state.context)};
        }
        return m_state.inputFailure ? *m_state.inputFailure : m_state.failure;
    }

    // True when the parse stopped at one of the limits XML_PARSE_HUGE lifts, in a document that
    // declared no entities: reading it again with `hugeNodes` is then safe.
    bool mayRetryWithHugeNodes() const
    {
        return m_state.firstErrorCode && IsHugeOptionLimit(*m_state.firstErrorCode) && !m_state.sawEntityDeclaration;
    }

private:
    // libxml2 2.9 takes a NUL byte for the end of its input and reports success there, though bytes
    // follow: a document it read to the end has consumed every byte it was given, and there are no more.
    bool inputRemains()
    {
        const long consumed = xmlByteConsumed(m_state.context);
        return (consumed >= 0 && static_cast<std::uint64_t>(consumed) < m_state.bytesGiven) ||
               m_state.pieceAt < m_state.piece.size() || m_state.refill();
    }

    ReaderState m_state;
};

} // namespace

ConversionResult ReadXml(InputSource& input, XmlConsumer& consumer, ProgressObserver* progress)
{
    {
        PullPass first(input, consumer, progress, false);
        ConversionResult result = first.run();
        if (result || !first.mayRetryWithHugeNodes()) {
            return result;
        }
    }
    if (std::optional<ConversionResult> failure = StartOver(input, consumer)) {
        return *failure;
    }
    PullPass second(input, consumer, progress, true);
    return second.run();
}

} // namespace plexaroute
