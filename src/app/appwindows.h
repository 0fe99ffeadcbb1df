#pragma once

// Creates the program's five windows in their fixed order and frees them at
// the end. main() and the window tests share it, so both see the same wiring.

#include "app/registry.h"

#include <QString>

#include <memory>

namespace tavix::device { class HidPort; }

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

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

    // How the program ends when it is not closed by the user: a signal
    // (SIGTERM at logout or shutdown, SIGINT, SIGHUP) quits it, the session's
    // end (the session manager's request on Windows and X11) and any other
    // quit release a forced output and keep the settings first.
    void endWithTheSession(ShutdownSignals &shutdown);

private:
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
};

} // namespace tavix
