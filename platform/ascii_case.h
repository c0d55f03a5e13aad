// SPDX-License-Identifier: MIT
#pragma once

namespace plexaroute {

// The byte with an ASCII lower-case letter made upper case, as the program's name comparisons
// (listing order, wildcard patterns) fold case; every other byte is left as it is.
inline unsigned char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : static_cast<unsigned char>(c);
}

} // namespace plexaroute
