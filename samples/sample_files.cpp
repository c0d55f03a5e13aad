// SPDX-License-Identifier: MIT
#include "sample_files.h"

#include "dialogs.h"
#include "file_intake.h"
#include "file_listing.h"
#include "paths.h"
#include "sample_record.h"
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace plexaroute {
namespace {

bool SameContent(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    return a.size() == b.size() && a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) &&
           a.readAll() == b.readAll();
}

// The folder the samples are used from, with a trailing '/'. Results go beside their inputs, so
// where the user cannot write to the program's Samples folder (an installed package), the samples
// are used from copies in the user's own data folder.
QString UsableSampleFolder(const QString& programSamples)
{
    if (QFileInfo(programSamples).isWritable())
        return programSamples;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Samples/");
}

// The sample at path as used from folder: copied there when its copy is missing or differs. Where
// no copy can be made the sample is used where it is.
QString UsableSample(const QString& path, const QString& folder)
{
    const QString copy = folder + QFileInfo(path).fileName();
    if (copy == path || SameContent(path, copy))
        return copy;
    QFile::remove(copy);
    return QDir().mkpath(folder) && QFile::copy(path, copy) ? copy : path;
}

} // namespace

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
    const QString folder = UsableSampleFolder(QString::fromStdString(SampleFolderPath(programFolder.toStdString())));
    QStringList existing;
    for (const std::string& path : ReadSampleText(stored.toStdString())) {
        if (FileExists(path))
            existing.append(UsableSample(QString::fromStdString(path), folder));
    }
    intake.addUnlistedFiles(existing);
    if (!dialogs.question(kOpenSampleFolderQuestion))
        return;
    // Without a program to open folders the user still learns where the samples are.
    if (!dialogs.openFolder(folder))
        dialogs.notice(kSampleFolderNotOpened + folder);
}

} // namespace plexaroute
