// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace plexaroute {

// The key that hides the recorded sample list in the settings.
inline constexpr std::string_view kSampleListKey = "quintels";

// Adds the key's byte codes, in turn and repeating, to the text's byte codes; a sum above 255 has
// 255 taken off, so bytes 1 to 255 stay in 1 to 255 and the result has as many bytes as the text.
// Works on bytes, not characters: scramble the UTF-8 form of a text and every character survives.
// Throws std::invalid_argument for an empty key.
std::string ScrambleText(std::string_view text, std::string_view key);

// The inverse for bytes 1 to 255: subtracts the key's codes, a result below 1 has 255 added. A NUL
// byte never comes back: it scrambles to the key's byte, which unscrambles to 255.
std::string UnscrambleText(std::string_view text, std::string_view key);

} // namespace plexaroute
