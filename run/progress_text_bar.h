// SPDX-License-Identifier: MIT
#pragma once

#include <QProgressBar>

namespace plexaroute {

// A progress bar that shows its text exactly as set. QProgressBar would replace %p, %v and %m
// within it, which mangles a file name such as "100%p.kml"; and "%%" is no escape in Qt 6.4.
class ProgressTextBar : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;
    QString text() const override { return format(); }
};

} // namespace plexaroute
