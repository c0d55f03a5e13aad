// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace plexaroute {

// Full folder paths, each ending in '/', in the order they are to be searched.
using FolderList = std::vector<std::string>;

// A failure of the folder expansion that the user is told about: the window shows it in the error
// box of GetSubDirectories2016, kml2csv prints it.
struct EnumerationFailure
{
    std::string description; // the system's reason
    int statement = 0;       // the statement number the error box reports
    std::string folder;      // the folder being read
};

using EnumerationFailureHandler = std::function<void(const EnumerationFailure&)>;

// The statement of GetSubDirectories2016 that reads a folder before its subfolders are listed.
inline constexpr int kStatementReadFolder = 110;

// Expands folders in place: the caller's entries stay first, then with recurse the subfolders at
// every depth, level by level, grouped by parent in the parents' order, each in listing order.
// - A folder is entered once only, whatever path reaches it, so links cannot loop or repeat it.
// - A subfolder whose name is not valid UTF-8 is left out with everything below it.
// - A folder whose listing is refused (permission denied, gone) is removed, the caller's own
//   included; any other listing failure only leaves its subfolders out. Neither is reported.
// - A failure to read one of the caller's folders before the first listing goes to onFailure;
//   later ones are handled as listing failures. An empty onFailure ignores them.
// When stop is requested the expansion ends between two folders and the list is incomplete.
void GetSubDirectories2016(FolderList& folders, bool recurse, const EnumerationFailureHandler& onFailure,
                           std::stop_token stop = {});

} // namespace plexaroute
