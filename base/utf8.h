// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace plexaroute {

// The length in bytes of the well-formed UTF-8 sequence that text starts with; 0 when text is
// empty or does not start with one (stray continuation byte, overlong form, surrogate, a code
// point above U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view text);

} // namespace plexaroute
