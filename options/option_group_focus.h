// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

class QRadioButton;

namespace plexaroute {

// Makes a group of options one stop of the Tab key, as in every radio group: Tab lands on the
// selected option (on the first of the group, in tab order, while none is selected), and the arrow
// keys move within the group. `group` lists the options in tab order; they share one parent.
void MakeOneTabStop(const QList<QRadioButton*>& group);

} // namespace plexaroute
