// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace plexaroute {

// Every box, prompt and dialog the program shows goes through this, so tests can answer them.
// Texts keep their CR and CR LF characters; the real boxes show each as a line break.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // OK only, no icon, the application title.
    virtual void notice(const QString& text) = 0;
    // Yes and No, no icon, the application title; true for Yes.
    virtual bool question(const QString& text) = 0;
    // The error trap's box: "Application Error", exclamation icon, OK.
    virtual void applicationError(const QString& text) = 0;
    // A one-line text prompt with OK and Cancel, pre-filled; the empty text on Cancel.
    virtual QString prompt(const QString& text, const QString& initialAnswer) = 0;
    // A file-open dialog allowing several files; the full paths picked, none on Cancel.
    virtual QStringList openFiles(const QString& title, const QString& filter) = 0;
    // A folder dialog modal to the window, opening at startFolder unless it is empty; "" on Cancel.
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
    // Shows the folder in the system's file browser; false when the desktop has no program for it.
    virtual bool openFolder(const QString& path) = 0;
};

} // namespace plexaroute
