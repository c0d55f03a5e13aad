// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"
#include "convert_file.h"
#include "error_trap.h"
#include "run_results.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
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

    // Converts one file on the worker thread, telling `progress` how far it has read.
    using Converter = std::function<ConversionResult(const std::string& input, const std::string& output,
                                                     const ConversionOptions& options, ProgressObserver& progress)>;

    bool isConverting() const { return m_isConverting; }
    // Where output bytes go; the default replaces each output file atomically.
    void setOutputOpener(OutputOpener openOutput) { m_openOutput = std::move(openOutput); }
    // What converts a file; the default is ConvertFile writing through the output opener.
    void setConverter(Converter convert) { m_convert = std::move(convert); }

    void PushButton2_Click();

signals:
    // A file's conversion has begun; the progress bar shows it.
    void fileStarted();
    // From the worker: the conversion of row `row` (counting from 1) has read `bytesRead` of its
    // input's `total` bytes.
    void fileRead(int row, quint64 bytesRead, quint64 total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StepRunner runner() const;
    std::function<void()> notice(const QString& message) const;
    Flow refuseUnless(bool ok, int line, const std::function<void()>& tell);
    void yieldThen(void (ConversionRun::*next)());
    void startFiles();
    void nextFile();
    void showProgress();
    void showPosition(int filesDone, std::uint64_t bytesRead = 0, std::uint64_t total = 0);
    void showFileProgress(int row, quint64 bytesRead, quint64 total);
    std::string usualOutput(const std::string& input) const;
    void convertFile();
    void fileConverted();
    void report(const ConversionResult& result);
    void finish();
    void abandon();

    Controls m_controls;
    OutputOpener m_openOutput = OpenAtomicOutput;
    Converter m_convert;
    bool m_isConverting = false;
    ConversionOptions m_conversionOptions; // chosen once per run
    int m_rowCount = 0;
    int m_row = 0; // counts from 1; the row being converted
    QString m_input;
    std::string m_output; // the usual result; kept from one file to the next when no save option is selected
    // The names of the run's results, decided as it starts.
    std::shared_ptr<RunResults> m_results = std::make_shared<RunResults>(std::vector<RunResults::File>{});
    std::shared_ptr<std::atomic<bool>> m_cancelled; // of the file being converted
    QFutureWatcher<ConversionResult> m_conversion;
    // Declared last, so destroyed first: it waits for a conversion still on the worker (told to stop
    // by the destructor) while everything that conversion reports to is still whole.
    QThreadPool m_worker;
};

} // namespace plexaroute
