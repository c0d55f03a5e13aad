// SPDX-License-Identifier: MIT
#include "conversion_result.h"

namespace plexaroute {

// Builds a message separated by CRLFs that names the input path, the error description, and the
// line and column.
std::string ParseErrorMessage(const std::string& inputPath, const ConversionResult& result)
{
    return "Error reading " + inputPath + "\r\nerror:" + result.description +
           "\r\nLine:" + std::to_string(result.line) + "\r\nposition:" + std::to_string(result.column);
}

} // namespace plexaroute
