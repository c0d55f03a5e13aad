// SPDX-License-Identifier: MIT
#include "application_title.h"

#include <QCoreApplication>

namespace plexaroute {
namespace {

QString& storedTitle()
{
    static QString title;
    return title;
}

} // namespace

QString ApplicationTitle()
{
    // An empty stored title means none has been set, so Qt's application name is used instead.
    return storedTitle().isEmpty() ? QCoreApplication::applicationName() : storedTitle();
}

void UseApplicationTitle(const QString& title)
{
    storedTitle() = title;
}

} // namespace plexaroute
