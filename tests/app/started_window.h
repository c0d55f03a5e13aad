// SPDX-License-Identifier: MIT
#pragma once

#include "file_tree.h"
#include "form1.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>

namespace plexaroute::test {

using Writes = QList<TemporarySettings::Write>;

// A started and shown window over a temporary store that held the given values before the start,
// with its program folder in a temporary tree (lines as FileTree takes them) and, when skin is
// not empty, that text as the skin file x/o.cjs.
class StartedWindow
{
public:
    explicit StartedWindow(const Writes& stored = {}, const std::vector<std::string>& programFiles = {},
                           const QByteArray& skin = {})
        : m_program(programFiles)
    {
        for (const auto& [key, value] : stored)
            SaveSetting(key, value);
        if (!skin.isEmpty())
            writeSkin(skin);
        m_settings.clearWrites();
        m_form.setProgramFolder(programFolder());
        m_form.Form_Load();
        m_startWrites = m_settings.writes();
        m_form.show();
        m_form.activateWindow();
        m_settings.clearWrites();
    }

    Form1& form() { return m_form; }
    OptionsPanel& options() { return *m_form.options(); }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    TemporarySettings& settings() { return m_settings; }
    QString programFolder() const { return QString::fromStdString(m_program.Root()); }
    // What the start-up wrote, in order.
    const Writes& startWrites() const { return m_startWrites; }

private:
    void writeSkin(const QByteArray& skin) const
    {
        const QString folder = programFolder() + QStringLiteral("/x");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/o.cjs"));
        if (!file.open(QIODevice::WriteOnly) || file.write(skin) != skin.size())
            qFatal("cannot write the skin file");
    }

    TemporarySettings m_settings;
    testing::FileTree m_program;
    ScriptedDialogs m_dialogs;
    Form1 m_form{&m_dialogs};
    Writes m_startWrites;
};

// The option whose state the settings key "Option<number>" keeps.
inline QRadioButton* NumberedOption(Form1& form, int number)
{
    return form.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(number));
}

} // namespace plexaroute::test
