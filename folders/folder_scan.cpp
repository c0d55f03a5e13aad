// SPDX-License-Identifier: MIT
#include "folder_scan.h"

#include "file_attributes.h"
#include "file_listing.h"
#include "paths.h"

namespace plexaroute {

namespace {

// Lock files of office programs and the like.
bool IsTemporaryName(std::string_view name)
{
    // Only the first character counts, so "a~b.kml" is kept.
    return name.starts_with('~');
}

// A dot-file is hidden + archive; hidden together with anything else (read-only, a link) is added.
bool IsPlainHiddenFile(const std::string& path)
{
    // This is an equality test, not a mask test. A file that is hidden alone, or hidden and
    // read-only, is added.
    return ReadFileAttributes(path) == (kAttributeHidden | kAttributeArchive);
}

FolderFiles FilesToAdd(const std::string& listed, const ExtensionList& extensions)
{
    FolderFiles found;
    found.folder = FixBackslashes(listed);
    // The extension and "~" tests run before any disk lookup, because ListFilesInFolder consults
    // wanted first.
    const auto wanted = [&](std::string_view name) { return extensions.matches(name) && !IsTemporaryName(name); };
    for (const auto& name : ListFilesInFolder(found.folder, wanted, &found.listingError)) {
        std::string path = found.folder + name;
        if (!IsPlainHiddenFile(path))
            found.paths.push_back(std::move(path));
    }
    // Drops the trailing '/' that each listed folder carries. A one-character folder such as "/"
    // keeps it.
    if (found.folder.size() > 1)
        found.folder.pop_back();
    return found;
}

} // namespace

void ScanFolderTree(const std::string& folder, const ExtensionList& extensions,
                    const EnumerationFailureHandler& onFailure, const FolderFilesHandler& onFolder,
                    std::stop_token stop)
{
    // The picked folder gets the trailing '/' that FolderList entries need. The expansion then
    // appends its subfolders after it.
    FolderList folders{folder + '/'};
    GetSubDirectories2016(folders, true, onFailure, stop);
    for (const auto& listed : folders) {
        // Stop is checked between folders, so a folder being read is finished and handed on first.
        if (stop.stop_requested())
            return;
        onFolder(FilesToAdd(listed, extensions));
    }
}

} // namespace plexaroute
