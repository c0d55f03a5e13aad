// SPDX-License-Identifier: MIT
#include "directory_listing.h"

#include "ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace plexaroute {

namespace {

FolderIdentity IdentityOf(const struct stat& info)
{
    // Both fields are widened to 64 bits, so identities compare alike whatever widths stat's
    // fields have.
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Only entries that may be folders need a look at what they are.
bool MayBeFolder(unsigned char type)
{
    // DT_UNKNOWN comes from file systems that do not report the type, and a link may lead to a
    // folder, so both need a stat.
    return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

std::optional<FolderIdentity> FolderAt(int folder, const char* name)
{
    struct stat info
    {
    };
    // Flag 0 makes fstatat follow links, and it works relative to the open folder, so no full path
    // is built; a failure such as a dangling link or a denied look gives "not a folder".
    if (::fstatat(folder, name, &info, 0) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return IdentityOf(info);
}

struct DirectoryCloser
{
    // Held in a unique_ptr so the stream is closed on every return path.
    void operator()(DIR* directory) const { ::closedir(directory); }
};

} // namespace

bool ListedBefore(std::string_view left, std::string_view right)
{
    const auto folded =
        std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(), right.end(),
                                               [](char a, char b) { return UpperAscii(a) <=> UpperAscii(b); });
    // Folded order decides first, so "b" comes before "C" although byte order puts "C" first; only
    // names equal under folding fall back to exact order, so "ABC" comes before "abc".
    return folded != 0 ? folded < 0 : left < right;
}

std::vector<DirectoryEntry> ListDirectory(const std::string& folder, std::error_code& error)
{
    error.clear();
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory) {
        error.assign(errno, std::generic_category());
        return {};
    }
    std::vector<DirectoryEntry> entries;
    for (;;) {
        // readdir returns null both at the end of the listing and on failure, so errno is cleared
        // before each call and checked after the loop to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back({std::string(name), MayBeFolder(entry->d_type)
                                                  ? FolderAt(::dirfd(directory.get()), entry->d_name)
                                                  : std::nullopt});
    }
    if (errno != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    // Sorting happens only after every entry is read, and entries that are folders keep their
    // identities.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return ListedBefore(a.name, b.name); });
    return entries;
}

std::optional<FolderIdentity> ReadFolderIdentity(const std::string& path, std::error_code& error)
{
    error.clear();
    struct stat info
    {
    };
    // stat follows links, so a link to a folder yields the folder's identity.
    if (::stat(path.c_str(), &info) != 0) {
        error.assign(errno, std::generic_category());
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        // A path that exists but is not a folder reports not_a_directory.
        error = std::make_error_code(std::errc::not_a_directory);
        return std::nullopt;
    }
    return IdentityOf(info);
}

} // namespace plexaroute
