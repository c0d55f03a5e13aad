// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace plexaroute {

// Whether a file name matches a wildcard pattern the way users of the program know it: "*" any
// run of characters, "?" one character, ASCII letters in any case; a pattern ending in ".*" also
// matches a name without an extension, so "*.*" matches every name.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

} // namespace plexaroute
