// SPDX-License-Identifier: MIT
#pragma once

namespace plexaroute {

class Dialogs;
class FileIntake;
class StepRunner;

// "Add KML File(s)": appends the files picked in the file dialog, in the dialog's order; cancel
// adds nothing. Statements run under the caller's trap.
void AddPickedFiles(StepRunner& trap, Dialogs& dialogs, FileIntake& intake);

// "Add All KML File(s) In Folder": asks for extensions (ExtensionList, kept as "Extension") and a
// folder (kept as "LastFolder"), then adds every file with one of them in the folder and all its
// subfolders, showing the busy mark until they are in, or says that none was found. Cancel at
// either step adds nothing.
void AddFolderByExtension(StepRunner& trap, Dialogs& dialogs, FileIntake& intake);

} // namespace plexaroute
