// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plexaroute {

// Copies `bytes` to `out` and returns the end of the copy. Most pieces of a line (a name, a short
// value, the line end) are a few bytes to a few dozen: two overlapping moves of a word or of
// sixteen bytes copy them without a call, reading and writing nothing outside either range.
[[gnu::always_inline]] inline char* CopyBytes(char* out, std::string_view bytes)
{
    const std::size_t size = bytes.size();
    const char* const from = bytes.data();
    const auto move = [&]<std::size_t kWidth>(std::size_t at) {
        char word[kWidth];
        std::memcpy(word, from + at, kWidth);
        std::memcpy(out + at, word, kWidth);
    };
    if (size > 32) {
        std::memcpy(out, from, size);
    } else if (size >= 16) {
        move.template operator()<16>(0);
        move.template operator()<16>(size - 16);
    } else if (size >= 8) {
        move.template operator()<8>(0);
        move.template operator()<8>(size - 8);
    } else if (size >= 4) {
        move.template operator()<4>(0);
        move.template operator()<4>(size - 4);
    } else {
        for (std::size_t at = 0; at < size; ++at) {
            out[at] = from[at];
        }
    }
    return out + size;
}

// A value as it stands in the input, whose CRs, each followed by LF, are left out where it is copied:
// its size is the most the copy takes.
struct TextKeepingCrLf
{
    std::string_view bytes;
    std::size_t size() const { return bytes.size(); }
};

// Copies `text` to `out` without its CRs and returns the end of the copy, sixteen bytes at a time: a
// value of many short lines is copied in one pass instead of a call per line. Nothing is written
// past `out` + text.size().
[[gnu::always_inline]] inline char* CopyBytes(char* out, TextKeepingCrLf text)
{
    const char* from = text.bytes.data();
    const char* const end = from + text.bytes.size();
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn)));
        // The bytes stored up to the first CR are kept; the next store starts over where the CR is.
        const unsigned kept = mask == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(mask));
        out += kept;
        from += mask == 0 ? 16 : kept + 1;
    }
#endif
    for (; from != end; ++from) {
        if (*from != '\r') {
            *out++ = *from;
        }
    }
    return out;
}

} // namespace plexaroute
