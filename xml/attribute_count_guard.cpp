// SPDX-License-Identifier: MIT
#include "attribute_count_guard.h"

#include "xml_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <optional>
#include <utility>

namespace plexaroute {
namespace {

// libxml2 tells UTF-16 and UCS-4 from the first four bytes of a document.
constexpr std::size_t kDetectionBytes = 4;

constexpr int kMaxUndecoded = 64 * 1024;

// The names under which the C library's decoders read UCS-4 big-endian, as libxml2 does from a
// document's first bytes: a declaration naming one of them changes nothing.
bool NamesUcs4BigEndian(std::string_view name)
{
    constexpr std::array<std::string_view, 5> kNames = {"UCS-4", "UCS4", "ISO-10646-UCS-4", "UCS-4BE", "UTF-32BE"};
    return std::any_of(kNames.begin(), kNames.end(), [name](std::string_view known) {
        return std::equal(name.begin(), name.end(), known.begin(), known.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    });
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
    m_detected = xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(m_firstBytes.data()), kDetectionBytes);
    switch (m_detected) {
    case XML_CHAR_ENCODING_EBCDIC:
        return refuse("The document is in EBCDIC, which is not read\n");
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
        if (xmlCharEncodingHandler* handler = xmlGetCharEncodingHandler(m_detected)) {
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
    // Only a document decoded from its first bytes on is still reading its declaration here.
    if (!m_declaration.finished() && m_declaration.feed(text) && !declarationAgrees()) {
        return refuse("The encoding declaration (" + m_declaration.name() +
                      ") contradicts the document's first bytes (" + m_decoder->handler()->name + ")\n");
    }
    if (!count(text)) {
        return false;
    }
    if (!allowed) {
        m_reading = Reading::Ignored;
    }
    return true;
}

// libxml2 keeps decoding as it did from the first bytes only for a name it passes over or that
// gives it the very decoder it has: any other makes it switch decoders at a point the bytes it has
// already decoded decide.
bool AttributeCountGuard::declarationAgrees() const
{
    const std::string& name = m_declaration.name();
    if (KeepsDecoder(name)) {
        return true;
    }
    if (m_detected == XML_CHAR_ENCODING_UCS4BE) {
        return NamesUcs4BigEndian(name);
    }
    const HandlerPtr named(xmlFindCharEncodingHandler(name.c_str()));
    return named && named.get() == m_decoder->handler();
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
