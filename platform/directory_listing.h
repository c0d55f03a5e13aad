// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plexaroute {

// Tells folders apart whatever path reaches them (links, "..", mount points).
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    auto operator<=>(const FolderIdentity&) const = default;
};

// One name of a folder listing.
struct DirectoryEntry
{
    std::string name;                     // the bare name, bytes as the file system holds them
    std::optional<FolderIdentity> folder; // set when the entry is a folder, after following a link
};

// The order the program's listings come in (Linux lists in no useful order): ASCII letters
// compared without case, as upper case, other bytes as they are; ties broken by the exact name.
bool ListedBefore(std::string_view left, std::string_view right);

// The entries of folder in listing order, without "." and "..". An entry that cannot be examined
// (a dangling link, a name this user may not look at) counts as not a folder. When the folder
// cannot be read, error is set and the result is empty.
std::vector<DirectoryEntry> ListDirectory(const std::string& folder, std::error_code& error);

// The identity of the folder at path, after following links; error is set when path cannot be
// examined or is not a folder.
std::optional<FolderIdentity> ReadFolderIdentity(const std::string& path, std::error_code& error);

} // namespace plexaroute
