// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace plexaroute {

// Where a file of a run writes its result, and why that is not its usual name.
struct NamedResult
{
    std::string output;
    std::string notice; // empty when the result has its usual name
};

// The results of one run of many files, for the window and kml2csv alike. Their names are decided
// in list order before any file converts, so that no result replaces another of the same run: a
// name already given gets " (2)" before its extension (" (3)", ... as needed), whether or not the
// earlier file then converts. A result of an earlier run is replaced as ever. Nor may a result
// replace one of the run's own inputs, however the two paths name that file.
class RunResults
{
public:
    // A file of the run: its input and the result its options name.
    struct File
    {
        std::string input;
        std::string usualOutput;
    };

    // `files` in list order; an empty usual output (nowhere to write) gets no name.
    explicit RunResults(const std::vector<File>& files);

    // The result decided for the first file not yet taken with this input and usual output; a file
    // the run did not list at the start (its list or options changed since) gets a name now.
    NamedResult take(const File& file);

    // Converts into `result.output` through `convert`, unless that file is one of the run's inputs
    // (a WriteError then, and nothing is touched); the notice of a renamed result comes first among
    // those of a conversion that succeeded. Safe to call from several threads at once.
    ConversionResult write(const NamedResult& result,
                           const std::function<ConversionResult(const std::string& output)>& convert) const;

private:
    // A folder as the file system tells folders apart: its device and inode where it exists, else
    // its path made absolute and plain.
    using FolderKey = std::tuple<unsigned long long, unsigned long long, std::string>;

    NamedResult give(const std::string& usualOutput);
    bool replacesInput(const std::string& output) const;

    std::set<std::pair<unsigned long long, unsigned long long>> m_inputs; // device and inode
    std::set<std::pair<FolderKey, std::string>> m_given;                  // folder and file name
    std::map<std::pair<std::string, std::string>, std::deque<NamedResult>> m_decided;
};

} // namespace plexaroute
