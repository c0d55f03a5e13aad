// SPDX-License-Identifier: MIT
#include "scrambler.h"

#include <stdexcept>

namespace plexaroute {
namespace {

// Combines each byte of the text with the key's byte at the same position, the key repeating.
template <typename Combine> std::string walkWithKey(std::string_view text, std::string_view key, Combine combine)
{
    if (key.empty())
        throw std::invalid_argument("The scrambler key is empty.");
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        const int k = static_cast<unsigned char>(key[i % key.size()]);
        result += static_cast<char>(combine(c, k));
    }
    return result;
}

} // namespace

std::string ScrambleText(std::string_view text, std::string_view key)
{
    return walkWithKey(text, key, [](int c, int k) { return c + k > 255 ? c + k - 255 : c + k; });
}

std::string UnscrambleText(std::string_view text, std::string_view key)
{
    return walkWithKey(text, key, [](int c, int k) { return c - k < 1 ? c - k + 255 : c - k; });
}

} // namespace plexaroute
