// SPDX-License-Identifier: MIT
#include "desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace plexaroute {

QString GetDesktopFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to home when the desktop location is unknown or does not exist on disk.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    folder = QDir::toNativeSeparators(folder);
    // The separator is added only when it is missing, so a root folder is not given a second one.
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

QString ProgramFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

} // namespace plexaroute
