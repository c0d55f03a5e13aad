// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace plexaroute {

class Form1;

// Files and folders named on the command line (a file manager's "Open With", `plexaroute *.kml`)
// go into the list as if dropped on it, once the window's start-up has ended and the event loop
// runs. Paths are taken relative to workingFolder.
void OpenCommandLinePaths(Form1& form, const QStringList& arguments, const QString& workingFolder);

} // namespace plexaroute
