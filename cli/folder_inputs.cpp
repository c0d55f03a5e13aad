// SPDX-License-Identifier: MIT
#include "folder_inputs.h"

#include "folder_scan.h"
#include "paths.h"

namespace plexaroute {

std::vector<std::string> ExpandFolderArguments(const std::vector<std::string>& arguments,
                                               const ExtensionList& extensions, const FolderReport& reportFailure,
                                               const FolderReport& reportNothingFound)
{
    std::vector<std::string> inputs;
    for (const std::string& argument : arguments) {
        // An argument that is not a folder is passed through unchanged, whether or not it exists.
        if (!FolderExists(argument)) {
            inputs.push_back(argument);
            continue;
        }
        // The count before the scan tells whether this folder added any file.
        const std::size_t before = inputs.size();
        ScanFolderTree(
            argument, extensions,
            [&](const EnumerationFailure& failure) {
                reportFailure("Cannot read folder " + failure.folder + ": " + failure.description);
            },
            [&](FolderFiles found) {
                // A listing error is reported, yet the paths found in that folder are still added.
                if (found.listingError) {
                    reportFailure("Cannot list the files of " + found.folder + ": " + found.listingError.message());
                }
                inputs.insert(inputs.end(), found.paths.begin(), found.paths.end());
            });
        // "Nothing found" is reported whenever the folder added no file, even when failures were
        // reported for it as well.
        if (inputs.size() == before)
            reportNothingFound(NothingFoundMessage(extensions, argument));
    }
    return inputs;
}

} // namespace plexaroute
