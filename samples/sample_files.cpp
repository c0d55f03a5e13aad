// SPDX-License-Identifier: MIT
#include "sample_files.h"

#include "dialogs.h"
#include "file_intake.h"
#include "file_listing.h"
#include "paths.h"
#include "sample_record.h"
#include "settings_store.h"

namespace plexaroute {

void RecordSampleList(const QString& programFolder)
{
    const std::string folder = SampleFolderPath(programFolder.toStdString());
    std::vector<std::string> paths;
    for (const std::string& name : ListFilesInFolder(folder, "*.*"))
        paths.push_back(folder + name);
    SaveSetting(kSampleListSetting, QString::fromStdString(RecordSampleText(paths)));
}

void LoadSampleFiles(FileIntake& intake, Dialogs& dialogs, const QString& programFolder)
{
    // An absent record reads as the Boolean False, which names no file.
    const QString stored = GetSetting(kSampleListSetting, SettingText(false));
    QStringList existing;
    for (const std::string& path : ReadSampleText(stored.toStdString())) {
        if (FileExists(path))
            existing.append(QString::fromStdString(path));
    }
    intake.addUnlistedFiles(existing);
    if (!dialogs.question(kOpenSampleFolderQuestion))
        return;
    const QString folder = QString::fromStdString(SampleFolderPath(programFolder.toStdString()));
    // Without a program to open folders the user still learns where the samples are.
    if (!dialogs.openFolder(folder))
        dialogs.notice(kSampleFolderNotOpened + folder);
}

} // namespace plexaroute
