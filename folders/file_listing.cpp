// SPDX-License-Identifier: MIT
#include "file_listing.h"

#include "directory_listing.h"
#include "utf8.h"
#include "wildcard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexaroute {

namespace {

bool IsRegular(const struct stat& info)
{
    return S_ISREG(info.st_mode);
}

} // namespace

std::vector<std::string> ListFilesInFolder(std::string folder, std::string_view pattern, std::error_code* error)
{
    return ListFilesInFolder(
        std::move(folder), [pattern](std::string_view name) { return MatchesWildcard(name, pattern); }, error);
}

std::vector<std::string> ListFilesInFolder(std::string folder, const std::function<bool(std::string_view)>& wanted,
                                           std::error_code* error)
{
    // The trailing '/' lets folder + entry.name form a full path.
    if (!folder.ends_with('/'))
        folder += '/';
    std::error_code listingError;
    std::vector<std::string> names;
    for (auto& entry : ListDirectory(folder, listingError)) {
        // Checks run from cheapest to dearest: the disk is looked up last, so a name that wanted
        // refuses never touches the disk.
        if (!entry.folder && !HasUnusualCharacters(entry.name) && wanted(entry.name) &&
            IsExistingFile(folder + entry.name))
            names.push_back(std::move(entry.name));
    }
    // Written even when the listing succeeds, which clears any code the caller's variable held.
    if (error)
        *error = listingError;
    return names;
}

bool IsExistingFile(const std::string& path)
{
    // Only a regular file is opened: opening a FIFO or a device could block or disturb it.
    struct stat info
    {
    };
    // An empty path fails without a system call. A non-regular entry is rejected here, before any
    // open.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !IsRegular(info))
        return false;
    // O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return false;
    // The entry may have been replaced between the look and the open.
    const bool regular = ::fstat(file, &info) == 0 && IsRegular(info);
    ::close(file);
    // The descriptor is already closed, so only the answer of the second check leaves.
    return regular;
}

bool HasUnusualCharacters(std::string_view name)
{
    while (!name.empty()) {
        const std::size_t length = Utf8SequenceLength(name);
        // A length of zero marks a byte that starts no well-formed sequence, so one bad byte makes
        // the whole name unusual.
        if (length == 0)
            return true;
        name.remove_prefix(length);
    }
    return false;
}

} // namespace plexaroute
