// SPDX-License-Identifier: MIT
#include "add_buttons.h"

#include "dialogs.h"
#include "error_trap.h"
#include "file_intake.h"
#include "folder_picker.h"
#include "folder_scan.h"
#include "paths.h"
#include "settings_store.h"

namespace plexaroute {
namespace {

const QString kFilesTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
// The dialog matches it in any letter case; KMZ archives hold a KML document.
const QString kFilesFilter = QStringLiteral("KML, KMZ and GPX Files (*.kml *.kmz *.gpx)");
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");

// Each path of a multiple selection goes through FixBackslashes before it reaches the intake.
QStringList WithSingleSeparators(const QStringList& paths)
{
    QStringList fixed;
    for (const QString& path : paths)
        fixed.append(QString::fromStdString(FixBackslashes(path.toStdString())));
    return fixed;
}

} // namespace

void AddPickedFiles(StepRunner& trap, Dialogs& dialogs, FileIntake& intake)
{
    QStringList picked;
    // chosen is false when the steps stopped early, as when the dialog gives no files.
    const bool chosen = trap.run({
        {112, [&] { picked = dialogs.openFiles(kFilesTitle, kFilesFilter); }},
        {114, [&] { return picked.isEmpty() ? Flow::Exit : Flow::Next; }},
    });
    if (!chosen)
        return;
    // One file goes in exactly as the dialog gave it; several are joined to their folder.
    const bool single = picked.size() == 1;
    trap.step({single ? 122 : 140, [&] { intake.addFiles(single ? picked : WithSingleSeparators(picked)); }});
}

void AddFolderByExtension(StepRunner& trap, Dialogs& dialogs, FileIntake& intake)
{
    QString extension;
    QString folder;
    trap.run({
        {100,
         [&] {
             extension =
                 dialogs.prompt(kExtensionPrompt, GetSetting(QStringLiteral("Extension"), QStringLiteral("kml,kmz")));
             // An empty answer, as on cancel, leaves the kept extension list unchanged; any other
             // answer becomes the next prompt's default.
             if (!extension.isEmpty())
                 SaveSetting(QStringLiteral("Extension"), extension);
         }},
        {102, [&] { return extension.isEmpty() ? Flow::Exit : Flow::Next; }},
        {104, [&] { folder = BrowseForFolder(dialogs, kFolderPrompt, GetSetting(QStringLiteral("LastFolder"), {})); }},
        {106, [&] { return folder.isEmpty() ? Flow::Exit : Flow::Next; }},
        {334, [&] { SaveSetting(QStringLiteral("LastFolder"), folder); }},
        {116,
         [&] {
             // The typed list is parsed once and used both for the scan and for wording the
             // message about an empty result.
             const ExtensionList extensions(extension.toStdString());
             // true keeps the busy pointer until this scan ends; the message is shown only if the
             // scan finds no file.
             intake.addFolder(folder, extensions, true,
                              QString::fromStdString(NothingFoundMessage(extensions, folder.toStdString())));
         }},
    });
}

} // namespace plexaroute
