// SPDX-License-Identifier: MIT
#include "folder_picker.h"

#include "dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace plexaroute {

QString BrowseForFolder(Dialogs& owner, const QString& title, const QString& startFolder)
{
    const bool startExists = !startFolder.isEmpty() && QFileInfo(startFolder).isDir();
    const QString chosen = owner.chooseFolder(title, startExists ? startFolder : QString());
    if (chosen.isEmpty())
        return QString();
    // cleanPath drops a trailing separator but keeps a root's ("/", "C:/").
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}

} // namespace plexaroute
