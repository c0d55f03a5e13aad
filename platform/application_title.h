// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace plexaroute {

// The title of every box and prompt that names none of its own; the application's name until one
// is set. It is kept apart from Qt's application display name, which Qt would append to the title
// of every window ("Application Error — Plexaroute").
QString ApplicationTitle();
void UseApplicationTitle(const QString& title);

} // namespace plexaroute
