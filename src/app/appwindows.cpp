#include "app/appwindows.h"

#include "app/Unit1.h"
#include "app/shutdownsignals.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"

#include <QGuiApplication>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace tavix {

AppWindows::AppWindows(const AppEnvironment &environment)
{
    // The order is fixed: the main window's creation runs before the others
    // exist, and code that runs then must do without them.
    m_form1 = std::make_unique<TForm1>(environment);
    m_form2 = std::make_unique<TForm2>(m_form1.get());
    m_form3 = std::make_unique<TForm3>(m_form1.get());
    m_form4 = std::make_unique<TForm4>();
    m_form5 = std::make_unique<TForm5>();
    m_form1->attachWindows(m_form2.get(), m_form3.get(), m_form4.get(), m_form5.get());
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

AppWindows::~AppWindows()
{
    // Detach first, so events raised while the main window shuts its transport
    // down do not reach windows that are already gone.
    m_form1->attachWindows(nullptr, nullptr, nullptr, nullptr);
    m_form5.reset();
    m_form4.reset();
    m_form3.reset();
    m_form2.reset();
    m_form1.reset();
}

} // namespace tavix
