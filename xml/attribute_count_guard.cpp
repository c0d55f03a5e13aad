// SPDX-License-Identifier: MIT
#include "attribute_count_guard.h"

#include "xml_library.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace plexaroute {
namespace {

// libxml2 tells UTF-16 and UCS-4 from the first four bytes of a document.
constexpr std::size_t kDetectionBytes = 4;

constexpr int kMaxUndecoded = 64 * 1024;

// libxml2 has read the name in a document's encoding declaration well before this many bytes; the
// guard keeps them until then.
constexpr std::size_t kMaxBytesBeforeTheName = 64 * 1024;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What a decoder made of a document's first bytes, less a byte-order mark: libxml2 skips one before
// decoding, and some decoders drop it themselves.
std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark ? text.substr(kUtf8ByteOrderMark.size())
                                                                           : text;
}

void IgnoreError(void*, xmlErrorPtr) {}

struct HandlerClose
{
    void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};
using HandlerPtr = std::unique_ptr<xmlCharEncodingHandler, HandlerClose>;

struct BufferFree
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
using BufferPtr = std::unique_ptr<xmlBuffer, BufferFree>;

BufferPtr NewBuffer()
{
    BufferPtr buffer(xmlBufferCreate());
    if (!buffer) {
        throw std::bad_alloc();
    }
    return buffer;
}

} // namespace

// libxml2's own decoder for an encoding, given the bytes in pieces: a character split between two
// pieces waits for the rest, and a stateful encoding (UTF-7, ISO-2022-JP) keeps its state.
class GuardDecoder
{
public:
    explicit GuardDecoder(xmlCharEncodingHandler* handler) : m_handler(handler), m_in(NewBuffer()), m_out(NewBuffer())
    {
    }

    const xmlCharEncodingHandler* handler() const { return m_handler.get(); }

    // Decodes `bytes`, after what was left over from before, into UTF-8 `text`, valid until the next
    // call. False when bytes the encoding does not allow stop it; `text` is what came before them,
    // and libxml2, decoding the same bytes, reads no further either.
    bool decode(std::string_view bytes, std::string_view& text)
    {
        xmlBufferEmpty(m_out.get());
        if (xmlBufferAdd(m_in.get(), reinterpret_cast<const xmlChar*>(bytes.data()), static_cast<int>(bytes.size())) !=
            0) {
            throw std::bad_alloc();
        }
        // The reader reports libxml2's own decoding errors; these would be the same ones, earlier.
        ThreadErrorRoute silence(nullptr, IgnoreError);
        bool allowed = true;
        for (int left = xmlBufferLength(m_in.get()); left > 0;) {
            allowed = xmlCharEncInFunc(m_handler.get(), m_out.get(), m_in.get()) != -2;
            const int before = std::exchange(left, xmlBufferLength(m_in.get()));
            if (!allowed || left == before) {
                break;
            }
        }
        text = {reinterpret_cast<const char*>(xmlBufferContent(m_out.get())),
                static_cast<std::size_t>(xmlBufferLength(m_out.get()))};
        // No character of any encoding takes this many bytes: a decoder that keeps them has stopped,
        // as libxml2's own then has.
        return allowed && xmlBufferLength(m_in.get()) < kMaxUndecoded;
    }

private:
    HandlerPtr m_handler;
    BufferPtr m_in;
    BufferPtr m_out;
};

AttributeCountGuard::AttributeCountGuard() = default;
AttributeCountGuard::~AttributeCountGuard() = default;

bool AttributeCountGuard::scan(std::string_view bytes)
{
    if (m_reading == Reading::Undecided) {
        const std::size_t taken = std::min(kDetectionBytes - m_firstBytes.size(), bytes.size());
        m_firstBytes.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (m_firstBytes.size() < kDetectionBytes) {
            return true;
        }
        if (!decideFromFirstBytes() || !scan(m_firstBytes)) {
            return false;
        }
    }
    switch (m_reading) {
    case Reading::Bytes:
        return scanBytes(bytes);
    case Reading::Decoded:
        return scanDecoded(bytes);
    default:
        return true;
    }
}

bool AttributeCountGuard::decideFromFirstBytes()
{
    const xmlCharEncoding detected =
        xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(m_firstBytes.data()), kDetectionBytes);
    switch (detected) {
    case XML_CHAR_ENCODING_EBCDIC:
        return refuse("The document is in EBCDIC, which is not read\n");
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
        if (xmlCharEncodingHandler* handler = xmlGetCharEncodingHandler(detected)) {
            m_decoder = std::make_unique<GuardDecoder>(handler);
            m_reading = Reading::Decoded;
        } else {
            m_reading = Reading::Ignored;
        }
        return true;
    default:
        m_reading = Reading::Bytes;
        return true;
    }
}

bool AttributeCountGuard::scanBytes(std::string_view bytes)
{
    if (!m_declaration.finished()) {
        if (const std::optional<std::size_t> end = m_declaration.feed(bytes)) {
            return count(bytes.substr(0, *end)) && switchToDeclared(bytes.substr(*end));
        }
    }
    return count(bytes);
}

bool AttributeCountGuard::switchToDeclared(std::string_view rest)
{
    const std::string& name = m_declaration.name();
    if (IsAsciiTransparent(name) || KeepsDecoder(name)) {
        return count(rest);
    }
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(name.c_str());
    if (!handler) {
        m_reading = Reading::Ignored; // libxml2 stops at the name
        return true;
    }
    m_decoder = std::make_unique<GuardDecoder>(handler);
    m_reading = Reading::Decoded;
    return scanDecoded(rest);
}

bool AttributeCountGuard::scanDecoded(std::string_view bytes)
{
    std::string_view text;
    const bool allowed = m_decoder->decode(bytes, text);
    // Only a document decoded from its first bytes on is still reading its declaration here. Following
    // it may replace the decoder whose buffer holds the text, so the text is kept apart first.
    std::string kept;
    if (!m_declaration.finished()) {
        kept.assign(text);
        text = kept;
        if (!followDeclaration(bytes, text)) {
            return false;
        }
    }
    if (!count(text)) {
        return false;
    }
    if (!allowed) {
        m_reading = Reading::Ignored;
    }
    return true;
}

bool AttributeCountGuard::followDeclaration(std::string_view bytes, std::string_view text)
{
    m_bytesBeforeTheName.append(bytes);
    m_textBeforeTheName.append(text);
    if (!m_declaration.feed(text)) {
        if (m_declaration.finished()) {
            forgetBytesBeforeTheName();
        } else if (m_bytesBeforeTheName.size() > kMaxBytesBeforeTheName) {
            return refuse("The XML declaration is longer than " + std::to_string(kMaxBytesBeforeTheName) + " bytes\n");
        }
        return true;
    }
    const std::string& name = m_declaration.name();
    if (!KeepsDecoder(name) && !switchIfAlike(name)) {
        return refuse("The encoding declaration (" + name + ") contradicts the document's first bytes (" +
                      m_decoder->handler()->name + ")\n");
    }
    forgetBytesBeforeTheName();
    return true;
}

// libxml2 switches to the declared decoder at a point the bytes it has already decoded decide, and
// decodes the rest with it: the guard can follow only when both decoders make the same text of the
// bytes so far.
bool AttributeCountGuard::switchIfAlike(const std::string& name)
{
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(name.c_str());
    if (!handler) {
        m_reading = Reading::Ignored; // libxml2 stops at the name
        return true;
    }
    auto declared = std::make_unique<GuardDecoder>(handler);
    std::string_view text;
    declared->decode(m_bytesBeforeTheName, text);
    if (WithoutByteOrderMark(text) != WithoutByteOrderMark(m_textBeforeTheName)) {
        return false;
    }
    m_decoder = std::move(declared);
    return true;
}

void AttributeCountGuard::forgetBytesBeforeTheName()
{
    std::string().swap(m_bytesBeforeTheName);
    std::string().swap(m_textBeforeTheName);
}

bool AttributeCountGuard::count(std::string_view text)
{
    return m_counter.scan(text) || refuse(TooManyAttributesRefusal());
}

bool AttributeCountGuard::refuse(std::string reason)
{
    m_refusal = std::move(reason);
    return false;
}

} // namespace plexaroute
