// SPDX-License-Identifier: MIT
#include "option_group_focus.h"

#include <QRadioButton>
#include <algorithm>

namespace plexaroute {
namespace {

void placeTabStop(const QList<QRadioButton*>& group)
{
    const auto selected = std::find_if(group.begin(), group.end(), [](QRadioButton* b) { return b->isChecked(); });
    QRadioButton* stop = selected != group.end() ? *selected : group.first();
    for (QRadioButton* option : group)
        option->setFocusPolicy(option == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

void MakeOneTabStop(const QList<QRadioButton*>& group)
{
    // Qt moves the stop itself only once an option of the group has had the focus; until then Tab
    // would visit every option.
    for (QRadioButton* option : group)
        QObject::connect(option, &QRadioButton::toggled, option, [group] { placeTabStop(group); });
    placeTabStop(group);
}

} // namespace plexaroute
