// SPDX-License-Identifier: MIT
#pragma once

#include "extension_list.h"

#include <functional>
#include <string>
#include <vector>

namespace plexaroute {

// One line for the user: a folder that could not be read, or one without a file to convert.
using FolderReport = std::function<void(const std::string& line)>;

// Replaces every argument that names a folder by the files the window's folder scan adds from it
// for `extensions`, in the same order: folder by folder, each folder's files in listing order.
// Other arguments stay as they are. Each folder that cannot be read is told to `reportFailure`
// as one line, and the scan goes on; a folder argument that gives no file is told to
// `reportNothingFound`.
std::vector<std::string> ExpandFolderArguments(const std::vector<std::string>& arguments,
                                               const ExtensionList& extensions, const FolderReport& reportFailure,
                                               const FolderReport& reportNothingFound);

} // namespace plexaroute
