// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace plexaroute {

class Dialogs;
class StepRunner;

// The two option frames of the window: the delimiter ("CSV Delimiter") and where results go
// ("Save Option"). Every change is stored at once; restore() puts the stored values back.
// The widgets carry the names the window lays out by: Frame1..Frame3, Option1..Option7, Text1,
// Text2, PushButton9.
class OptionsPanel : public QObject
{
    Q_OBJECT

public:
    OptionsPanel(QWidget& window, Dialogs& dialogs);

    // number is 1..7, as in the name "Option1".."Option7".
    QRadioButton* option(int number) const { return m_options.at(number - 1); }
    QLineEdit* outputFolderBox() const { return m_text1; }
    QLineEdit* delimiterBox() const { return m_text2; }
    QGroupBox* outputFolderFrame() const { return m_frame3; }
    QPushButton* browseButton() const { return m_pushButton9; }

    // The start-up's restore of the output folder, the delimiter text and the seven options, as
    // statements of the start-up's error trap: a value that does not convert leaves its control as it was.
    void restore(StepRunner& startUp);

    // Picks the output folder with the folder picker.
    void PushButton9_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* addOption(QWidget* frame, int number, const QString& caption);
    void connectHandlers();
    // Selecting an option raises its click handling, as the user's click does; deselecting does
    // not, and may leave a group with none selected.
    void setOption(int number, bool selected);
    void delimiterOptionClicked();
    void saveOptionClicked();
    void warnEmptyDelimiter();

    Dialogs& m_dialogs;
    QGroupBox* m_frame2;
    QGroupBox* m_frame1;
    QGroupBox* m_frame3;
    std::array<QRadioButton*, 7> m_options{};
    QLineEdit* m_text1;
    QLineEdit* m_text2;
    QPushButton* m_pushButton9;
};

} // namespace plexaroute
