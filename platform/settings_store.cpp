// SPDX-License-Identifier: MIT
#include "settings_store.h"

#include <QSettings>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace plexaroute {
namespace {

const QString kApplication = QStringLiteral("Quorvane");
const QString kSection = QStringLiteral("Plexaroute");

// The INI path set by UseSettingsFile; while it is empty, openSection uses the platform's own
// per-user store.
QString& settingsFile()
{
    static QString path;
    return path;
}

// The function set by WatchSettingWrites; until one is set, SaveSetting calls nothing after
// writing.
std::function<void(const QString&, const QString&)>& writeWatcher()
{
    static std::function<void(const QString&, const QString&)> watcher;
    return watcher;
}

// A new QSettings is opened on each call, so a path set by UseSettingsFile applies to the next
// read or write. Every key is then read or written inside the kSection group.
std::unique_ptr<QSettings> openSection()
{
    std::unique_ptr<QSettings> settings;
    if (!settingsFile().isEmpty())
        settings = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
#ifdef Q_OS_WIN
    // The registry area where earlier installations of the program kept their values.
    else
        settings = std::make_unique<QSettings>(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + kApplication,
            QSettings::NativeFormat);
#else
    else
        settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication);
#endif
    settings->beginGroup(kSection);
    return settings;
}

} // namespace

QString GetSetting(const QString& key, const QString& defaultText)
{
    const auto settings = openSection();
    // contains is asked first so that a key holding an empty text returns that empty text, not
    // defaultText.
    return settings->contains(key) ? settings->value(key).toString() : defaultText;
}

void SaveSetting(const QString& key, const QString& value)
{
    // The temporary QSettings is destroyed at the end of this statement, which writes the value
    // out; the watcher runs only after that.
    openSection()->setValue(key, value);
    if (writeWatcher())
        writeWatcher()(key, value);
}

QString SettingText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool SettingToBool(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Examples: "1" gives true, "0" gives false, "-2.5" gives true, and "abc" throws.
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    // Qt reads "nan" and "inf" as numbers; a stored Boolean never held such a text.
    if (!isNumber || !std::isfinite(number))
        throw std::runtime_error("Type mismatch");
    // Any finite number other than zero is true.
    return number != 0;
}

void UseSettingsFile(const QString& iniPath)
{
    settingsFile() = iniPath;
}

void WatchSettingWrites(std::function<void(const QString& key, const QString& value)> watcher)
{
    writeWatcher() = std::move(watcher);
}

} // namespace plexaroute
