// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace plexaroute {

// The window's caption and the source of the application title.
inline const QString kProductName = QStringLiteral("Plexaroute");

// When the skin file x/o.cjs lies beside the program, gives the window, its frames, option
// buttons, check boxes and labels the button-face colour and applies the file as a style sheet.
// Without it nothing changes. Throws when the file is there but cannot be read.
void ApplySkin(QWidget& window, const QString& programFolder);

// The title of every box and prompt that names none of its own.
void SetApplicationTitle();

// The program's icon in all its sizes, built into the program.
QIcon ProgramIcon();

} // namespace plexaroute
