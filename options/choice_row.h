// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QRadioButton;

namespace plexaroute {

// A row of options of which one is selected, remembered under one settings key as the selected
// option's stored text: written when an option is clicked, read back by restore(). The first
// choice is the default, also for a stored text that names no choice.
class ChoiceRow : public QWidget
{
    Q_OBJECT

public:
    struct Choice
    {
        QString stored;     // the text kept in the settings store
        QString caption;    // what the option shows
        QString objectName; // the name the window lays the option out by
    };

    ChoiceRow(const QString& objectName, const QString& settingKey, const QList<Choice>& choices, QWidget* frame);

    int selected() const;
    QRadioButton* option(int index) const { return m_options.at(index); }

    // Selects the stored choice and stores it again, as a click would.
    void restore();

private:
    void store();

    QString m_settingKey;
    QList<Choice> m_choices;
    QList<QRadioButton*> m_options;
};

} // namespace plexaroute
