// SPDX-License-Identifier: MIT
#include "command_line_paths.h"

#include "file_intake.h"
#include "form1.h"

#include <QDir>
#include <QTimer>

namespace plexaroute {

void OpenCommandLinePaths(Form1& form, const QStringList& arguments, const QString& workingFolder)
{
    if (arguments.isEmpty())
        return;
    // A drop hands over full paths; a shell hands over what was typed.
    QStringList paths;
    for (const QString& argument : arguments)
        paths.append(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument)));
    QTimer::singleShot(0, &form, [&form, paths] { form.intake()->addDropped(paths); });
}

} // namespace plexaroute
