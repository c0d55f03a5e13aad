// SPDX-License-Identifier: MIT
#include "form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Plexaroute"));

    plexaroute::Form1 form;
    form.Form_Load();
    form.show();
    return application.exec();
}
