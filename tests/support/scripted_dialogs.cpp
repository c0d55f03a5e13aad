// SPDX-License-Identifier: MIT
#include "scripted_dialogs.h"

namespace plexaroute::test {
namespace {

// The front answer is taken, or `fallback` when nothing is queued, so unscripted dialogs get the
// default answer.
template <typename T> T nextOr(QQueue<T>& queue, T fallback)
{
    return queue.isEmpty() ? fallback : queue.dequeue();
}

} // namespace

void ScriptedDialogs::notice(const QString& text)
{
    // Every call is logged in `m_shown` before it is answered, even when it gets the default
    // answer.
    m_shown.append({QStringLiteral("notice"), text, {}});
}

bool ScriptedDialogs::question(const QString& text)
{
    m_shown.append({QStringLiteral("question"), text, {}});
    return nextOr(m_questions, false);
}

void ScriptedDialogs::applicationError(const QString& text)
{
    m_shown.append({QStringLiteral("error"), text, {}});
}

QString ScriptedDialogs::prompt(const QString& text, const QString& initialAnswer)
{
    m_shown.append({QStringLiteral("prompt"), text, initialAnswer});
    // An empty QString is the cancelled answer when nothing is queued.
    return nextOr(m_prompts, QString());
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QString& filter)
{
    m_shown.append({QStringLiteral("openFiles"), title, filter});
    return nextOr(m_files, QStringList());
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    m_shown.append({QStringLiteral("chooseFolder"), title, startFolder});
    return nextOr(m_folders, QString());
}

bool ScriptedDialogs::openFolder(const QString& path)
{
    // The path goes into `detail` with empty text. With nothing queued the folder counts as
    // opened.
    m_shown.append({QStringLiteral("openFolder"), {}, path});
    return nextOr(m_folderOpens, true);
}

} // namespace plexaroute::test
