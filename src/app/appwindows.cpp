#include "app/appwindows.h"

#include "app/Unit1.h"
#include "app/shutdownsignals.h"
#include "compare/comparewindow.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/devicelink.h"
#include "journal/journal.h"
#include "journal/journalrecorder.h"
#include "journal/journalwindow.h"
#include "loopcheck/loopcheckwindow.h"
#include "series/serieswindow.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"

#include <QDebug>
#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace tavix {

AppWindows::AppWindows(const AppEnvironment &given)
{
    // The journal, and the note of a forced output beside it, where an
    // earlier version may have left them.
    AppEnvironment environment = given;
    const bool usersFolder = given.journalPath.isEmpty();
    const journal::Relocation relocation =
        journal::relocateJournal(usersFolder ? journal::formerJournalPath() : given.formerJournalPath,
                                 usersFolder ? journal::defaultJournalPath() : given.journalPath);
    environment.journalPath = relocation.path;
    m_journal = std::make_unique<journal::JournalRecorder>(relocation.path);

    // The order is fixed: the main window's creation runs before the others
    // exist, and code that runs then must do without them.
    m_form1 = std::make_unique<TForm1>(environment);
    m_form2 = std::make_unique<TForm2>(m_form1.get());
    m_form3 = std::make_unique<TForm3>(m_form1.get());
    m_form4 = std::make_unique<TForm4>();
    m_form5 = std::make_unique<TForm5>();
    m_form1->attachWindows(m_form2.get(), m_form3.get(), m_form4.get(), m_form5.get());
    if (const QString text = relocation.text(); !text.isEmpty()) {
        m_form1->appendProtocolLine(text);
        qInfo().noquote() << text;
    }

    wireDialogs();
    wireJournal();
    wireComparison();
    wireLoopCheck();
    wireSeries();
}

AppWindows::~AppWindows()
{
    // The windows made on first use go while the transport still runs: a
    // loop check still going releases the outputs and is recorded.
    delete m_series;
    delete m_loopCheck;
    delete m_compare;
    delete m_journalWindow;
    // Detach first, so events raised while the main window shuts its transport
    // down do not reach windows that are already gone.
    m_form1->attachWindows(nullptr, nullptr, nullptr, nullptr);
    m_form5.reset();
    m_form4.reset();
    m_form3.reset();
    m_form2.reset();
    m_form1.reset();
    m_journal.reset();
}

void AppWindows::wireDialogs()
{
    TForm1 *form = m_form1.get();
    QObject::connect(m_form2.get(), &TForm2::transferAbandoned, &form->deviceLink(),
                     &device::DeviceLink::abandonTransfer);
    QObject::connect(m_form2.get(), &TForm2::progressStarted, form, &TForm1::StopLivePolling);
    QObject::connect(m_form2.get(), &TForm2::progressFinished, form, &TForm1::transferDone);
    QObject::connect(m_form3.get(), &TForm3::readRequested, form, &TForm1::BtnLesenClick);
    QObject::connect(m_form3.get(), &TForm3::differencesRequested, form, [this] { showComparison(true); });
}

void AppWindows::endWithTheSession(ShutdownSignals &shutdown)
{
    TForm1 *form = m_form1.get();
    QObject::connect(&shutdown, &ShutdownSignals::requested, form, &TForm1::quitNow);
#if QT_CONFIG(sessionmanager)
    // Windows ends the process right after the session's end: at once.
    QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, form, [form](QSessionManager &) { form->endSession(); },
        Qt::DirectConnection);
#endif
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, form, &TForm1::releaseOutputsBeforeExit);
}

} // namespace tavix
