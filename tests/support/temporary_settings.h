// SPDX-License-Identifier: MIT
#pragma once

#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace plexaroute::test {

// Points the settings store at a fresh INI file for the object's lifetime and records every write.
class TemporarySettings
{
public:
    using Write = QPair<QString, QString>; // key, value

    TemporarySettings();
    ~TemporarySettings();
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

    const QList<Write>& writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }
    bool contains(const QString& key) const;

private:
    QTemporaryDir m_folder;
    QList<Write> m_writes;
};

} // namespace plexaroute::test
