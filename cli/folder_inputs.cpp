// SPDX-License-Identifier: MIT
#include "folder_inputs.h"

#include "folder_scan.h"
#include "paths.h"

namespace plexaroute {

std::vector<std::string> ExpandFolderArguments(const std::vector<std::string>& arguments, std::string_view extension,
                                               const std::function<void(const std::string& line)>& reportFailure)
{
    std::vector<std::string> inputs;
    const std::string pattern = PatternForExtension(extension);
    for (const std::string& argument : arguments) {
        if (!FolderExists(argument)) {
            inputs.push_back(argument);
            continue;
        }
        ScanFolderTree(
            argument, pattern,
            [&](const EnumerationFailure& failure) {
                reportFailure("Cannot read folder " + failure.folder + ": " + failure.description);
            },
            [&](FolderFiles found) {
                if (found.listingError) {
                    reportFailure("Cannot list the files of " + found.folder + ": " + found.listingError.message());
                }
                inputs.insert(inputs.end(), found.paths.begin(), found.paths.end());
            });
    }
    return inputs;
}

} // namespace plexaroute
