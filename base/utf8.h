// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace plexaroute {

// The result of decoding one UTF-8 sequence.
struct DecodedChar
{
    enum Status
    {
        Ok,
        Incomplete, // the bytes end inside a sequence whose lead and continuation bytes fit so far
        Invalid     // not UTF-8: a stray byte, an overlong form, a surrogate, or above U+10FFFF
    };
    Status status;
    char32_t code;      // valid when Ok
    std::size_t length; // bytes taken, valid when Ok
};

// Decodes the sequence that `bytes` (not empty) starts with. Where the lead byte alone does not
// tell, an overlong form, a surrogate or a value above U+10FFFF is told from a cut sequence only
// once the sequence is whole: a reader fed in pieces waits for more bytes before it gives up.
// Inline: the scanner and the encoder call it for every character beyond ASCII.
inline DecodedChar DecodeUtf8(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {DecodedChar::Ok, lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return {DecodedChar::Invalid, 0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) {
            return {DecodedChar::Incomplete, 0, 0};
        }
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return {DecodedChar::Invalid, 0, 0};
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {DecodedChar::Invalid, 0, 0};
    }
    return {DecodedChar::Ok, code, length};
}

// The length in bytes of the well-formed UTF-8 sequence that text starts with; 0 when text is
// empty or does not start with one (stray continuation byte, overlong form, surrogate, a code
// point above U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view text);

// The longest start of `text` of at most `limit` bytes that ends between two characters.
constexpr std::size_t Utf8CutLength(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

} // namespace plexaroute
