// SPDX-License-Identifier: MIT
#pragma once

#include "extension_list.h"
#include "folder_expansion.h"

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plexaroute {

// What a folder scan found in one folder.
struct FolderFiles
{
    std::string folder;             // the folder, without a trailing '/'
    std::vector<std::string> paths; // full paths of the files to add, in listing order
    std::error_code listingError;   // set when the folder's names could not be read
};

// Receives each folder of a scan in order, those without files included, as soon as it is read.
using FolderFilesHandler = std::function<void(FolderFiles)>;

// Turns a picked or dropped folder into the files to add: the folder and all its subfolders
// (GetSubDirectories2016), then in that order the files of each with one of extensions, leaving out
// names that start with "~" and files that are hidden + archive and nothing else (dot-files).
// The window's folder scan and folder drop and kml2csv -r all add files this way. When stop is
// requested the scan ends before the next folder.
void ScanFolderTree(const std::string& folder, const ExtensionList& extensions,
                    const EnumerationFailureHandler& onFailure, const FolderFilesHandler& onFolder,
                    std::stop_token stop = {});

} // namespace plexaroute
