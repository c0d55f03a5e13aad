// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// The extensions of a comma-separated list ("kml,kmz"), in its order.
std::vector<std::string> SplitExtensions(std::string_view list);

// Replaces every argument that names a folder by the files the window's folder scan adds from it
// for any of `extensions` ("kml"; "*" for every file), in the same order: folder by folder, each
// folder's files in listing order. Other arguments stay as they are. Each folder that cannot be
// read is told to `reportFailure` as one line, and the scan goes on.
std::vector<std::string> ExpandFolderArguments(const std::vector<std::string>& arguments,
                                               const std::vector<std::string>& extensions,
                                               const std::function<void(const std::string& line)>& reportFailure);

} // namespace plexaroute
