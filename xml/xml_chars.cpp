// SPDX-License-Identifier: MIT
#include "xml_chars.h"

namespace plexaroute {

// Decodes one UTF-8 sequence at `p`, which must lie before `end`: the lead byte fixes the length,
// its payload bits and the smallest code point that length may carry, and each continuation byte
// adds six bits. Reaching `end` midway gives Incomplete; overlong forms, surrogates and values
// past 0x10FFFF give Invalid. E2 82 AC: 0x2, then 0x82, then 0x20AC, length 3.
DecodedChar DecodeUtf8(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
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
        if (p + i >= end) {
            return {DecodedChar::Incomplete, 0, 0};
        }
        if ((p[i] & 0xC0) != 0x80) {
            return {DecodedChar::Invalid, 0, 0};
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {DecodedChar::Invalid, 0, 0};
    }
    return {DecodedChar::Ok, code, length};
}

} // namespace plexaroute
