// SPDX-License-Identifier: MIT
#include "choice_row.h"

#include "option_group_focus.h"
#include "settings_store.h"

#include <QRadioButton>

namespace plexaroute {

ChoiceRow::ChoiceRow(const QString& objectName, const QString& settingKey, const QList<Choice>& choices, QWidget* frame)
    : QWidget(frame), m_settingKey(settingKey), m_choices(choices)
{
    setObjectName(objectName);
    for (const Choice& choice : m_choices) {
        auto* option = new QRadioButton(choice.caption, this);
        option->setObjectName(choice.objectName);
        // clicked, unlike toggled, is not emitted by setChecked, so restore() stores the choice
        // itself.
        connect(option, &QRadioButton::clicked, this, &ChoiceRow::store);
        m_options.append(option);
    }
    // `choices` must hold at least one entry; first() here and in restore() rely on it.
    m_options.first()->setChecked(true);
    MakeOneTabStop(m_options);
}

int ChoiceRow::selected() const
{
    for (int index = 0; index < m_options.size(); ++index) {
        if (m_options.at(index)->isChecked())
            return index;
    }
    // With none checked, this falls back to the first choice.
    return 0;
}

void ChoiceRow::restore()
{
    const QString stored = GetSetting(m_settingKey, m_choices.first().stored);
    int index = 0;
    while (index < m_choices.size() && m_choices.at(index).stored != stored)
        ++index;
    // A stored text that matches no choice leaves index equal to the size. For example, "Csv"
    // among three choices gives 3, which selects option 0.
    m_options.at(index < m_choices.size() ? index : 0)->setChecked(true);
    store();
}

void ChoiceRow::store()
{
    SaveSetting(m_settingKey, m_choices.at(selected()).stored);
}

} // namespace plexaroute
