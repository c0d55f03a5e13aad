// SPDX-License-Identifier: MIT
#include "wildcard.h"

#include "ascii_case.h"
#include "utf8.h"

#include <algorithm>

namespace plexaroute {

namespace {

// A byte that starts no well-formed sequence still counts as one character.
std::size_t CharacterLength(std::string_view text)
{
    return std::max<std::size_t>(1, Utf8SequenceLength(text));
}

bool MatchesExactly(std::string_view name, std::string_view pattern)
{
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t afterStar = std::string_view::npos; // pattern position after the last "*" seen
    std::size_t starTakes = 0;                      // name position where that "*" stops taking
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            afterStar = ++p;
            starTakes = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += CharacterLength(name.substr(n));
            ++p;
        } else if (p < pattern.size() && UpperAscii(pattern[p]) == UpperAscii(name[n])) {
            ++n;
            ++p;
        } else if (afterStar != std::string_view::npos) {
            starTakes += CharacterLength(name.substr(starTakes));
            n = starTakes;
            p = afterStar;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of('*', p) == std::string_view::npos;
}

} // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern)
{
    if (MatchesExactly(name, pattern))
        return true;
    return pattern.ends_with(".*") && MatchesExactly(name, pattern.substr(0, pattern.size() - 2));
}

} // namespace plexaroute
