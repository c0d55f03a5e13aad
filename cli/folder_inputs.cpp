// SPDX-License-Identifier: MIT
#include "folder_inputs.h"

#include "folder_scan.h"
#include "paths.h"
#include "wildcard.h"

#include <algorithm>

namespace plexaroute {
namespace {

// The scan's pattern for the extensions, and the patterns a file it finds must match one of.
struct ExtensionPatterns
{
    std::string scan;
    std::vector<std::string> each;

    explicit ExtensionPatterns(const std::vector<std::string>& extensions)
    {
        for (const std::string& extension : extensions) {
            each.push_back(PatternForExtension(extension));
        }
        scan = each.size() == 1 ? each.front() : PatternForExtension("*");
    }

    bool match(std::string_view path) const
    {
        const std::string_view name = path.substr(path.rfind('/') + 1);
        return std::any_of(each.begin(), each.end(),
                           [&](const std::string& pattern) { return MatchesWildcard(name, pattern); });
    }
};

} // namespace

std::vector<std::string> SplitExtensions(std::string_view list)
{
    std::vector<std::string> extensions;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        extensions.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return extensions;
        }
        start = comma + 1;
    }
}

std::vector<std::string> ExpandFolderArguments(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& extensions,
                                               const std::function<void(const std::string& line)>& reportFailure)
{
    std::vector<std::string> inputs;
    const ExtensionPatterns patterns(extensions);
    const std::string& pattern = patterns.scan;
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
                std::copy_if(found.paths.begin(), found.paths.end(), std::back_inserter(inputs),
                             [&](const std::string& path) { return patterns.match(path); });
            });
    }
    return inputs;
}

} // namespace plexaroute
