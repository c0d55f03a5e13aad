// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Replaces every argument that names a folder by the files the window's folder scan adds from it
// for `extension` ("kml"; "*" for every file), in the same order; other arguments stay as they are.
// Each folder that cannot be read is told to `reportFailure` as one line, and the scan goes on.
std::vector<std::string> ExpandFolderArguments(const std::vector<std::string>& arguments, std::string_view extension,
                                               const std::function<void(const std::string& line)>& reportFailure);

} // namespace plexaroute
