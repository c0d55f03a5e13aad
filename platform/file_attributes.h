// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace plexaroute {

// Windows-style attribute bits, so the rules written for them (skip hidden files, tell folders
// from files) keep their meaning on Linux. The system bit (4) has no Linux counterpart and is
// never set.
inline constexpr unsigned kAttributeReadOnly = 1;   // the owner cannot write it
inline constexpr unsigned kAttributeHidden = 2;     // the name starts with "."
inline constexpr unsigned kAttributeDirectory = 16; // a folder
inline constexpr unsigned kAttributeArchive = 32;   // every regular file: this platform sets it on each file it writes
inline constexpr unsigned kAttributeReparsePoint = 1024; // a symbolic link

// The attributes of the entry at path. A symbolic link has the reparse bit plus the type and
// read-only bits of what it points to (none when it dangles); FIFOs, sockets and devices carry
// no type bit. Empty when the entry does not exist or cannot be examined.
std::optional<unsigned> ReadFileAttributes(const std::string& path);

} // namespace plexaroute
