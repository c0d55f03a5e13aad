// SPDX-License-Identifier: MIT
#pragma once

#include "window_pointer.h"

#include <QWidget>
#include <memory>

class QProgressBar;
class QPushButton;

namespace plexaroute {

class ConversionRun;
class Dialogs;
class FileIntake;
class FileListView;
class OptionsPanel;
class StepRunner;

// The main window. It lays out the controls, gives the pointer its shape, and wires the subsystems:
// the file list, the options panel, and the buttons whose work the subsystems do.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    // Without dialogs the window shows the real ones.
    explicit Form1(Dialogs* dialogs = nullptr);
    ~Form1() override;

    // The start-up that runs before the window is first shown.
    void Form_Load();

    // Where the program looks for its own files (the skin, the hand pointer, the samples); the
    // folder of the program file unless a test points it elsewhere before Form_Load.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    Dialogs& dialogs() const { return m_dialogs; }
    WindowPointer& pointer() { return m_pointer; }
    FileListView* fileList() const { return m_fileList.get(); }
    OptionsPanel* options() const { return m_options.get(); }
    FileIntake* intake() const { return m_intake.get(); }
    QPushButton* addFilesButton() const { return m_addFilesButton; }
    QPushButton* addFolderButton() const { return m_addFolderButton; }
    QPushButton* clearListButton() const { return m_clearListButton; }
    QPushButton* loadSamplesButton() const { return m_loadSamplesButton; }
    QPushButton* startButton() const { return m_startButton; }
    QProgressBar* progressBar() const { return m_progressBar; }
    ConversionRun* conversionRun() const { return m_conversionRun.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window ends the program, also while other windows are open; it saves nothing,
    // since every setting was saved when it changed.
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* addPushButton(const QString& name, const QString& caption);
    void setUpLook();
    void setUpPointerHandlers();
    void loadHandCursor(const QString& path);
    // The error trap of one of the window's routines, named as the error box names it.
    StepRunner trap(const QString& routine) const;
    void PushButton1_Click();
    void PushButton4_Click();
    void PushButton6_Click();
    void PushButton7_Click();

    // Members go in the reverse order of their declaration, all before ~QWidget deletes the
    // remaining children: so each part that holds a reference to another is declared after it
    // and owned here, not by the window alone.
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs& m_dialogs;
    WindowPointer m_pointer;
    std::unique_ptr<FileListView> m_fileList;
    std::unique_ptr<OptionsPanel> m_options;
    QPushButton* m_addFilesButton;
    QPushButton* m_addFolderButton;
    QPushButton* m_clearListButton;
    QPushButton* m_loadSamplesButton;
    QPushButton* m_startButton;
    QProgressBar* m_progressBar;
    QString m_programFolder;
    std::unique_ptr<FileIntake> m_intake;
    std::unique_ptr<ConversionRun> m_conversionRun;
};

} // namespace plexaroute
