// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs.h"

#include <QList>
#include <QQueue>

namespace plexaroute::test {

// Answers every box and dialog from queues and records what was shown; nothing opens.
// With no queued answer a question is answered No and every other dialog is cancelled.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString kind;   // "notice", "question", "error", "prompt", "openFiles", "chooseFolder", "openFolder"
        QString text;   // the message, prompt or title
        QString detail; // the pre-filled answer, the filter, the start folder or the folder opened

        bool operator==(const Shown&) const = default;
    };

    void queueQuestion(bool yes) { m_questions.enqueue(yes); }
    void queuePrompt(const QString& answer) { m_prompts.enqueue(answer); }
    void queueFiles(const QStringList& paths) { m_files.enqueue(paths); }
    void queueFolder(const QString& folder) { m_folders.enqueue(folder); }
    // Whether the next folder opened opens; with none queued it does.
    void queueFolderOpens(bool opens) { m_folderOpens.enqueue(opens); }

    const QList<Shown>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }

    void notice(const QString& text) override;
    bool question(const QString& text) override;
    void applicationError(const QString& text) override;
    QString prompt(const QString& text, const QString& initialAnswer) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    bool openFolder(const QString& path) override;

private:
    QList<Shown> m_shown;
    QQueue<bool> m_questions;
    QQueue<QString> m_prompts;
    QQueue<QStringList> m_files;
    QQueue<QString> m_folders;
    QQueue<bool> m_folderOpens;
};

} // namespace plexaroute::test
