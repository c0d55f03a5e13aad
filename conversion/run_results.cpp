// SPDX-License-Identifier: MIT
#include "run_results.h"

#include "paths.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace plexaroute {
namespace {

// The device and inode of the file `path` names once links are followed; nothing when it is not there.
std::optional<std::pair<unsigned long long, unsigned long long>> Identity(const std::string& path)
{
    struct stat info
    {
    };
    // ::stat follows symbolic links, so a link and its target give the same pair. An empty path or
    // any stat failure gives nothing.
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::pair<unsigned long long, unsigned long long>(info.st_dev, info.st_ino);
}

// `name` with " (n)" before its extension: trip.csv gives "trip (2).csv".
std::string Numbered(const std::string& name, int n)
{
    const std::string stem = RemoveExtension(name);
    // The part of `name` past the stem, its extension with the dot, is kept after the number.
    return stem + " (" + std::to_string(n) + ")" + name.substr(stem.size());
}

} // namespace

RunResults::RunResults(const std::vector<File>& files)
{
    // All inputs are recorded before any name is decided, so an input later in the list still
    // blocks an earlier file's result.
    for (const File& file : files) {
        if (const auto identity = Identity(file.input))
            m_inputs.insert(*identity);
    }
    // Names are given in list order. A file listed twice with the same input and usual output gets
    // one name per listing, and take hands them out in that order.
    for (const File& file : files)
        m_decided[{file.input, file.usualOutput}].push_back(give(file.usualOutput));
}

NamedResult RunResults::take(const File& file)
{
    const auto decided = m_decided.find({file.input, file.usualOutput});
    // For an unknown pair, or one whose names are all taken, the name comes from the same m_given
    // set, so it still avoids every name given so far.
    if (decided == m_decided.end() || decided->second.empty())
        return give(file.usualOutput);
    NamedResult result = std::move(decided->second.front());
    decided->second.pop_front();
    return result;
}

NamedResult RunResults::give(const std::string& usualOutput)
{
    if (usualOutput.empty())
        return {};
    const std::string folder = GetFolderPath(usualOutput);
    const std::string name = GetFileName(usualOutput);
    // A bare file name lies in the current folder.
    const std::string existing = folder.empty() ? std::string(".") : folder;
    FolderKey where;
    // Two spellings of an existing folder share one device and inode, so they collide. A folder
    // not yet made is told apart by its absolute, normalized path.
    if (const auto identity = Identity(existing)) {
        where = {identity->first, identity->second, {}};
    } else {
        std::error_code error;
        where = {0, 0, std::filesystem::absolute(existing, error).lexically_normal().string()};
    }
    if (m_given.insert({where, name}).second)
        return {usualOutput, {}};
    // Tries " (2)", " (3)" and so on until a name is free: three files all bound for a.csv give
    // a.csv, "a (2).csv" and "a (3).csv".
    for (int n = 2;; ++n) {
        const std::string numbered = Numbered(name, n);
        if (m_given.insert({where, numbered}).second) {
            return {folder + numbered,
                    "Written as \"" + numbered + "\": \"" + name + "\" is the result of an earlier file of this run."};
        }
    }
}

bool RunResults::replacesInput(const std::string& output) const
{
    // Checked at write time: an output that does not exist yet has no identity and never counts as
    // an input.
    const auto identity = Identity(output);
    return identity && m_inputs.contains(*identity);
}

ConversionResult RunResults::write(const NamedResult& result,
                                   const std::function<ConversionResult(const std::string& output)>& convert) const
{
    if (replacesInput(result.output)) {
        return {ConversionStatus::WriteError,
                "Cannot write " + result.output + ": the result would replace an input of this run"};
    }
    ConversionResult converted = convert(result.output);
    // A failed conversion does not carry the rename notice.
    if (converted && !result.notice.empty())
        converted.notices.insert(converted.notices.begin(), result.notice);
    return converted;
}

} // namespace plexaroute
