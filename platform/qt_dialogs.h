// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs.h"

class QWidget;

namespace plexaroute {

// The real boxes and dialogs, modal to their owner window.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget* owner);

    void notice(const QString& text) override;
    bool question(const QString& text) override;
    void applicationError(const QString& text) override;
    QString prompt(const QString& text, const QString& initialAnswer) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    bool openFolder(const QString& path) override;

private:
    QWidget* m_owner;
};

} // namespace plexaroute
