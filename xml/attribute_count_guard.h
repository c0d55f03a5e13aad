// SPDX-License-Identifier: MIT
#pragma once

#include "attribute_counter.h"
#include "encoding_declaration.h"

#include <libxml/encoding.h>
#include <memory>
#include <string>
#include <string_view>

namespace plexaroute {

class GuardDecoder;

// Follows the bytes of a document on their way to libxml2 and refuses an element with more than
// kMaxAttributes attributes before libxml2 has read all of them. It reads the bytes as libxml2 will:
// in the encoding their first bytes show (UTF-16, UCS-4), else as ASCII up to the end of the name
// in the encoding declaration and in the declared encoding after it. Bytes of an encoding whose
// characters below 0x80 are not always single ASCII bytes (UTF-16, Shift_JIS, UTF-7, ISO-2022-JP)
// are decoded with libxml2's own decoder for it first, so no byte of another character is ever
// taken for markup. It refuses what it could not follow: EBCDIC detected from the first bytes
// (libxml2 then picks its decoder by a name it reads in them), and a declaration that makes libxml2
// change, part-way through the bytes it has already read, to a decoder that makes other text of them.
class AttributeCountGuard
{
public:
    AttributeCountGuard();
    ~AttributeCountGuard();
    AttributeCountGuard(const AttributeCountGuard&) = delete;
    AttributeCountGuard& operator=(const AttributeCountGuard&) = delete;

    // False once the bytes seen so far are refused, for the reason refusal() gives; then it must not
    // be called again.
    bool scan(std::string_view bytes);

    // Why the bytes were refused, as one line.
    const std::string& refusal() const { return m_refusal; }

private:
    enum class Reading
    {
        Undecided, // fewer than the four bytes that tell UTF-16 and UCS-4 apart
        Bytes,
        Decoded,
        Ignored // libxml2 has no decoder for them either, and reads no further
    };

    bool decideFromFirstBytes();
    bool scanBytes(std::string_view bytes);
    bool scanDecoded(std::string_view bytes);
    // Reads on, in the encoding declared, after the name in the declaration.
    bool switchToDeclared(std::string_view rest);
    // Keeps the bytes decoded from the first bytes on, and their text, until the declaration names
    // its encoding; then decides whether libxml2 reads on in a way the guard can follow.
    bool followDeclaration(std::string_view bytes, std::string_view text);
    // Switches to the declared decoder when it makes of the bytes so far what the first one made.
    bool switchIfAlike(const std::string& name);
    void forgetBytesBeforeTheName();
    bool count(std::string_view text);
    bool refuse(std::string reason);

    Reading m_reading = Reading::Undecided;
    std::string m_firstBytes;
    std::unique_ptr<GuardDecoder> m_decoder;
    EncodingDeclarationReader m_declaration;
    std::string m_bytesBeforeTheName;
    std::string m_textBeforeTheName;
    AttributeCounter m_counter;
    std::string m_refusal;
};

} // namespace plexaroute
