// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace plexaroute {

class Dialogs;

// Asks for a folder with the owner window's folder dialog, showing the title as the prompt and
// opening at startFolder when it exists. Returns the folder as the platform writes it, with no
// trailing separator except for a root, or the empty text when the user cancels.
QString BrowseForFolder(Dialogs& owner, const QString& title, const QString& startFolder);

} // namespace plexaroute
