// SPDX-License-Identifier: MIT
#pragma once

#include "convert_file.h"

#include <QObject>
#include <array>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace plexaroute {

class ChoiceRow;
class Dialogs;
class StepRunner;

// The delimiter options, in the order of their settings keys "Option1".."Option5".
enum class DelimiterOption
{
    Comma,
    CommaSpace,
    Semicolon,
    Tab,
    Other // the text of the delimiter box
};

// Where results go; the settings keys are "Option6" and "Option7".
enum class SaveOption
{
    ToChosenFolder, // the folder in the output-folder box
    BesideInput     // each output in its input's folder
};

// The option frames of the window: the delimiter ("CSV Delimiter"), where results go ("Save
// Option") and what they hold ("Output": the format and the encoding). Every change is stored at
// once; restore() puts the stored values back. The widgets carry the names the window lays out by.
class OptionsPanel : public QObject
{
    Q_OBJECT

public:
    OptionsPanel(QWidget& window, Dialogs& dialogs);

    QRadioButton* delimiterOption(DelimiterOption which) const;
    QRadioButton* saveOption(SaveOption which) const;
    QRadioButton* formatOption(OutputFormat format) const;
    QRadioButton* encodingOption(OutputEncoding encoding) const;
    // "Fields in descriptions as columns", enabled only while the table is the chosen output.
    QCheckBox* descriptionFieldsBox() const { return m_descriptionFields; }
    QLineEdit* outputFolderBox() const { return m_text1; }
    // The folder the box names, "~" being the home folder: a stored folder is used unedited.
    std::string outputFolder() const;
    QLineEdit* delimiterBox() const { return m_text2; }
    QGroupBox* outputFolderFrame() const { return m_frame3; }
    QPushButton* browseButton() const { return m_pushButton9; }

    // What a run reads. The first selected delimiter option gives the delimiter; with none
    // selected it is empty.
    std::string delimiter() const;
    OutputFormat format() const;
    OutputEncoding encoding() const;
    // The fields in descriptions are asked for, with the table.
    bool descriptionFields() const;
    // "Other" is selected and its box is empty: there is no delimiter to write.
    bool lacksDelimiter() const;
    // Tells the user the delimiter box is empty and puts the focus there. It stands for a warning
    // that leaving the box has queued, which then shows nothing more. Leaving the box warns only
    // while "Other" is selected, and not when the click that left it selects another option.
    void warnEmptyDelimiter();
    // Drops a warning that leaving the empty box has queued: a run started by the same click
    // shows its own single message instead.
    void dropPendingWarning() { m_warningPending = false; }

    // The start-up's restore of the output folder, the delimiter text and the options, as
    // statements of the start-up's error trap: a value that does not convert leaves its control as it was.
    void restore(StepRunner& startUp);

    // Picks the output folder with the folder picker.
    void PushButton9_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* addOption(QWidget* frame, int number, const QString& caption);
    QRadioButton* numbered(int number) const { return m_numbered.at(number - 1); }
    void createOutputFrame(QWidget& window);
    void connectHandlers();
    // Selecting an option raises its click handling, as the user's click does; deselecting does
    // not, and may leave a group with none selected.
    void setOption(int number, bool selected);
    void delimiterOptionClicked();
    void saveOptionClicked();
    // Leaving the empty box while "Other" is selected warns once the focus has settled, or for a
    // mouse press once its button is released.
    void queueWarning(bool byMousePress);
    void showPendingWarning();

    Dialogs& m_dialogs;
    QGroupBox* m_frame2;
    QGroupBox* m_frame1;
    QGroupBox* m_frame3;
    std::array<QRadioButton*, 7> m_numbered{}; // "Option1".."Option7"
    QLineEdit* m_text1;
    QLineEdit* m_text2;
    QPushButton* m_pushButton9;
    ChoiceRow* m_formatRow = nullptr;
    ChoiceRow* m_encodingRow = nullptr;
    QCheckBox* m_descriptionFields = nullptr;
    bool m_warningPending = false;
    bool m_awaitingRelease = false;
};

} // namespace plexaroute
