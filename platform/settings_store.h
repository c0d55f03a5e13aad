// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

namespace plexaroute {

// The per-user store of named texts, all under the application "Quorvane" and the section "Plexaroute".
// Nothing is cached: every read asks the store, every write reaches it at once.

// The stored text, also when it is empty; defaultText when the key is absent. Never creates the key.
QString GetSetting(const QString& key, const QString& defaultText);

// Creates or overwrites the key.
void SaveSetting(const QString& key, const QString& value);

// The text form of a Boolean as the store keeps it: "True" or "False".
QString SettingText(bool value);

// "True"/"False" in any letter case, or a number (0 is false, any other true).
// Throws std::runtime_error("Type mismatch") for any other text.
bool SettingToBool(const QString& text);

// Points the store at an INI file instead of the user's own store; an empty path goes back.
void UseSettingsFile(const QString& iniPath);

// Called after every write with the key and the text; an empty function stops it.
// Lets a test see the order in which keys are written, which the store itself does not keep.
void WatchSettingWrites(std::function<void(const QString& key, const QString& value)> watcher);

} // namespace plexaroute
