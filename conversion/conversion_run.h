// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "convert_file.h"
#include "error_trap.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>

class QProgressBar;
class QWidget;

namespace plexaroute {

class Dialogs;
class FileListView;
class OptionsPanel;
class WindowPointer;

// "Start Converting": converts every row of the file list, in list order, into one delimited file
// each. Each file is flattened on a worker thread while the window stays responsive; the window's
// thread keeps the order of what the user sees: the progress before each file, the messages in
// order, "Done." last. Closing the window during a run abandons it: the file being written is
// discarded and nothing more is shown.
class ConversionRun : public QObject
{
    Q_OBJECT

public:
    // The controls the run reads and writes; they must outlive the run.
    struct Controls
    {
        QWidget& window;
        Dialogs& dialogs;
        WindowPointer& pointer;
        FileListView& list;
        OptionsPanel& options;
        QProgressBar& progressBar;
    };

    explicit ConversionRun(const Controls& controls, QObject* parent = nullptr);
    ~ConversionRun() override;

    bool isConverting() const { return m_isConverting; }
    // Where output bytes go; the default replaces each output file atomically.
    void setOutputOpener(OutputOpener openOutput) { m_openOutput = std::move(openOutput); }

    void PushButton2_Click();

signals:
    // A file's conversion has begun; the progress bar shows it.
    void fileStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StepRunner runner() const;
    Flow refuseUnless(bool ok, int line, const QString& message);
    void yieldThen(void (ConversionRun::*next)());
    void startFiles();
    void nextFile();
    void showProgress();
    void convertFile();
    void fileConverted();
    void report(const ConversionResult& result);
    void finish();
    void abandon();

    Controls m_controls;
    OutputOpener m_openOutput = OpenAtomicOutput;
    bool m_isConverting = false;
    std::string m_delimiter;
    int m_rowCount = 0;
    int m_row = 0; // counts from 1; the row being converted
    QString m_input;
    std::string m_output; // kept from one file to the next when no save option is selected
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QThreadPool m_worker;
    QFutureWatcher<ConversionResult> m_conversion;
};

} // namespace plexaroute
