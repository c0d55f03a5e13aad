// SPDX-License-Identifier: MIT
#include "temporary_settings.h"

#include "settings_store.h"

namespace plexaroute::test {
namespace {

const QString kAbsent = QStringLiteral("\x01absent");

} // namespace

TemporarySettings::TemporarySettings()
{
    UseSettingsFile(m_folder.filePath(QStringLiteral("settings.ini")));
    WatchSettingWrites([this](const QString& key, const QString& value) { m_writes.append({key, value}); });
}

TemporarySettings::~TemporarySettings()
{
    // Unhooks the callback capturing this before the members it appends to are destroyed.
    WatchSettingWrites({});
    UseSettingsFile(QString());
}

bool TemporarySettings::contains(const QString& key) const
{
    // Present unless GetSetting returns the sentinel passed as default; a stored value equal to
    // kAbsent reads as absent.
    return GetSetting(key, kAbsent) != kAbsent;
}

} // namespace plexaroute::test
