// SPDX-License-Identifier: MIT
// Prints the sample files a window recorded in the settings file given, one full path a line: how
// the package check sees that the installed window found its Samples folder. Exits with 3 while
// nothing is recorded yet.
#include "sample_files.h"
#include "sample_record.h"
#include "settings_store.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "Usage: recorded_samples SETTINGS_FILE\n";
        return 2;
    }
    plexaroute::UseSettingsFile(QString::fromLocal8Bit(argv[1]));
    // A record holds characters up to U+00FF only, so this one stands for "no record".
    const QString notRecorded(QChar(0x100));
    const QString stored = plexaroute::GetSetting(plexaroute::kSampleListSetting, notRecorded);
    if (stored == notRecorded)
        return 3;
    for (const std::string& path : plexaroute::ReadSampleText(stored.toStdString()))
        std::cout << path << '\n';
    return 0;
}
