// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace plexaroute {

// The user's desktop folder followed by a separator; the home folder where there is no desktop.
QString GetDesktopFolder();

// The folder that holds the program file, without a trailing separator.
QString ProgramFolder();

} // namespace plexaroute
