// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace plexaroute {

class Dialogs;
class FileIntake;

inline const QString kSampleListSetting = QStringLiteral("Snapshot");

inline const QString kOpenSampleFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can view "
    "them before working with them)?");

inline const QString kSampleFolderNotOpened = QStringLiteral("The folder could not be opened: ");

// Records the full paths of the files in the Samples folder beside the program under "Snapshot".
// With no sample files the record is the empty text, so the next start records it again.
void RecordSampleList(const QString& programFolder);

// Adds each recorded sample that still exists and is not listed yet, after whatever the intake is
// still bringing in, then offers to open the Samples folder beside the program; the offer comes
// also when nothing was added. A folder that does not open is named in a notice. Where the user
// cannot write to that folder, the samples are copied (again when missing or changed) into
// "Samples" in the user's data folder (AppDataLocation), and the copies are listed and offered.
void LoadSampleFiles(FileIntake& intake, Dialogs& dialogs, const QString& programFolder);

} // namespace plexaroute
