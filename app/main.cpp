// SPDX-License-Identifier: MIT
#include "command_line_paths.h"
#include "form1.h"
#include "signal_removed_file.h"
#include "standard_descriptors.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    plexaroute::FillClosedStandardDescriptors();
    plexaroute::RemoveTemporaryFilesOnSignals();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Plexaroute"));
    // Lets the desktop match the window to its menu entry and the installed icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.plexaroute.Plexaroute"));

    plexaroute::Form1 form;
    form.Form_Load();
    form.show();
    // What is left once Qt has taken its own options out.
    plexaroute::OpenCommandLinePaths(form, QCoreApplication::arguments().mid(1), QDir::currentPath());
    return application.exec();
}
