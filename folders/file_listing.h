// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plexaroute {

// The bare names of the files in folder (with or without a trailing '/') that match pattern
// (see MatchesWildcard) and pass IsExistingFile, hidden ones included, folders left out, in
// listing order (ListedBefore). Names that are not valid UTF-8 are left out: they cannot be shown.
// Where the names were a 1-based array, element i - 1 holds name i and size() is the upper bound;
// no file gives an empty vector. A folder that cannot be read gives no names; its reason goes to
// error when one is given.
std::vector<std::string> ListFilesInFolder(std::string folder, std::string_view pattern,
                                           std::error_code* error = nullptr);

// The same for the names that `wanted` takes; a name it refuses is never looked up on disk.
std::vector<std::string> ListFilesInFolder(std::string folder, const std::function<bool(std::string_view)>& wanted,
                                           std::error_code* error = nullptr);

// Whether path names a regular file, after following links, that this user can open. Folders,
// FIFOs, sockets and devices are not files here; a FIFO is never opened, so the test cannot block.
bool IsExistingFile(const std::string& path);

// Whether name cannot be shown as text: it is not well-formed UTF-8. Every other name the file
// system holds ("?", accents, CJK, any length it allows) is usable.
bool HasUnusualCharacters(std::string_view name);

} // namespace plexaroute
