// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace plexaroute {

// Copies `bytes` to `out` and returns the end of the copy. Most pieces of a line (a name, a short
// value, the line end) are a few bytes to a few dozen: two overlapping moves of a word or of
// sixteen bytes copy them without a call, reading and writing nothing outside either range.
inline char* CopyBytes(char* out, std::string_view bytes)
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

} // namespace plexaroute
