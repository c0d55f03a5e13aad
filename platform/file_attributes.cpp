// SPDX-License-Identifier: MIT
#include "file_attributes.h"

#include <string_view>
#include <sys/stat.h>

namespace plexaroute {

namespace {

std::string_view LastName(std::string_view path)
{
    // Trailing slashes are stripped, but a lone "/" is kept, so ".hidden/" still yields ".hidden".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsHiddenName(std::string_view name)
{
    // "." and ".." start with a dot but are not counted as hidden.
    return name.starts_with('.') && name != "." && name != "..";
}

unsigned TargetBits(const struct stat& target)
{
    // Only the owner's write bit is checked, so a file writable by group or others alone is still
    // read-only.
    unsigned bits = (target.st_mode & S_IWUSR) ? 0 : kAttributeReadOnly;
    if (S_ISDIR(target.st_mode))
        bits |= kAttributeDirectory;
    else if (S_ISREG(target.st_mode))
        bits |= kAttributeArchive;
    return bits;
}

} // namespace

std::optional<unsigned> ReadFileAttributes(const std::string& path)
{
    struct stat entry
    {
    };
    // lstat examines a link itself rather than what it points to.
    if (path.empty() || ::lstat(path.c_str(), &entry) != 0)
        return std::nullopt;
    unsigned bits = IsHiddenName(LastName(path)) ? kAttributeHidden : 0;
    if (!S_ISLNK(entry.st_mode))
        return bits | TargetBits(entry);
    bits |= kAttributeReparsePoint;
    struct stat target
    {
    };
    // A dangling link fails here, leaving only the reparse bit and possibly the hidden bit.
    if (::stat(path.c_str(), &target) == 0)
        bits |= TargetBits(target);
    return bits;
}

} // namespace plexaroute
