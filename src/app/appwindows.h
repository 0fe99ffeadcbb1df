#pragma once

// Creates the program's five windows in their fixed order and frees them at
// the end, and wires the program in one place: the dialogs to the main
// window, the journal, the comparison and the loop check to the device link
// and the settings. The windows of the comparison, the journal, the loop
// check and the series are made on first use. main() and the window tests share it, so both
// see the same wiring.

#include "app/registry.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace tavix::device { class HidPort; }
namespace tavix::journal { class JournalRecorder; }

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class CompareWindow;
class JournalWindow;
class LoopCheckWindow;
class SeriesWindow;

namespace tavix {

class ShutdownSignals;

struct AppEnvironment
{
    SettingsOpener openSettings;        // the per-user store of "lang" and "intern"
    device::HidPort *port = nullptr;    // hidapi or the simulated transmitter
    QString programDir;                 // folder holding languages/ and reports/
    QString programName = QStringLiteral("Tavix-2xAnalog"); // program file name without extension
    QString journalPath;                // the change journal; empty: the user's data folder
    // Where an earlier version kept the journal, moved to journalPath at
    // start; empty: the user's former data folder when journalPath is empty.
    QString formerJournalPath;
};

class AppWindows
{
public:
    explicit AppWindows(const AppEnvironment &environment);
    ~AppWindows();

    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    TForm1 *form1() const { return m_form1.get(); }
    TForm2 *form2() const { return m_form2.get(); }
    TForm3 *form3() const { return m_form3.get(); }
    TForm4 *form4() const { return m_form4.get(); }
    TForm5 *form5() const { return m_form5.get(); }

    journal::JournalRecorder &journal() const { return *m_journal; }
    // Made on first use.
    CompareWindow *compareWindow();
    JournalWindow *journalWindow();
    LoopCheckWindow *loopCheckWindow();
    SeriesWindow *seriesWindow();

    // "Vergleichen"; readDevice also reads the device's configuration.
    void showComparison(bool readDevice);

    // How the program ends when it is not closed by the user: a signal
    // (SIGTERM at logout or shutdown, SIGINT, SIGHUP) quits it, the session's
    // end (the session manager's request on Windows and X11) and any other
    // quit release a forced output and keep the settings first.
    void endWithTheSession(ShutdownSignals &shutdown);

private:
    // Each in the folder of its subsystem.
    void wireDialogs();
    void wireJournal();
    void wireComparison();
    void wireLoopCheck();
    void wireSeries();

    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<journal::JournalRecorder> m_journal;
    QPointer<CompareWindow> m_compare;
    QPointer<JournalWindow> m_journalWindow;
    QPointer<LoopCheckWindow> m_loopCheck;
    QPointer<SeriesWindow> m_series;
};

} // namespace tavix
