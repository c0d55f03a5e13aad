// SPDX-License-Identifier: MIT
#pragma once

#include <QCursor>
#include <QString>
#include <optional>

namespace plexaroute {

// A pointer picture from a Windows cursor (.cur) or icon (.ico) file. A cursor's hot spot comes from
// the file's header, which the image reader skips; an icon's hot spot is its centre.
// Nothing when the file is absent or unreadable.
std::optional<QCursor> LoadCursorFile(const QString& path);

} // namespace plexaroute
