// "Vergleichen" wired to the program: the window reads the screen through
// the settings pages and the device through the link, and follows both.

#include "app/appwindows.h"

#include "app/Unit1.h"
#include "app/settingspages.h"
#include "app/windowplacement.h"
#include "compare/comparewindow.h"
#include "device/devicelink.h"
#include "i18n/messages.h"
#include "report/frreport.h"
#include "ui_Unit1.h"

using tavix::i18n::rs;
namespace wire = tavix::wire;

namespace tavix {

namespace {

// What the device holds, or why it is not known.
void showDeviceColumn(CompareWindow *window, const device::DeviceKnowledge &knowledge)
{
    // A known block fills the column; otherwise the reason picks the note, which the window drops
    // while its own read runs.
    if (knowledge.block()) {
        window->deviceRead(*knowledge.block());
        return;
    }
    using Unknown = device::DeviceKnowledge::Unknown;
    switch (knowledge.whyUnknown()) {
    case Unknown::NotRead: window->deviceUnknown(rs("compare.rsnichtgelesen")); break;
    case Unknown::Unplugged: window->deviceUnknown(rs("compare.rsgetrennt")); break;
    case Unknown::Changed: window->deviceUnknown(rs("compare.rsveraltet")); break;
    }
}

} // namespace

void AppWindows::wireComparison()
{
    TForm1 *form = m_form1.get();
    device::DeviceLink &link = form->deviceLink();
    // The menu entry opens the window without reading the device.
    QObject::connect(form->form()->Vergleichen1, &QAction::triggered, form, [this] { showComparison(false); });
    QObject::connect(&link, &device::DeviceLink::deviceBlockChanged, form, [this, &link] {
        // m_compare stays null until the window is first built, so updates before that are
        // skipped.
        if (m_compare)
            showDeviceColumn(m_compare, link.knowledge());
    });
    // Only failures of a Compare transfer reach the window; the other transfers' failures are
    // ignored here.
    const auto failed = [this](device::Transfer transfer, const QString &why) {
        if (transfer == device::Transfer::Compare && m_compare)
            m_compare->deviceReadFailed(why);
    };
    QObject::connect(&link, &device::DeviceLink::transferFailed, form,
                     [failed](device::Transfer transfer, const QString &text) {
                         // Carriage returns become line breaks for the message label, e.g. "a\rb"
                         // shows on two lines.
                         failed(transfer, QString(text).replace(QChar(13), QLatin1Char('\n')));
                     });
    QObject::connect(&link, &device::DeviceLink::transferLost, form,
                     [failed](device::Transfer transfer) { failed(transfer, rs("compare.rsgetrennt")); });
    QObject::connect(&link, &device::DeviceLink::transferTimedOut, form,
                     [failed](device::Transfer transfer) { failed(transfer, rs("compare.rskeineantwort")); });
}

CompareWindow *AppWindows::compareWindow()
{
    // Built once, on first use, with the form as its parent.
    if (m_compare)
        return m_compare;
    TForm1 *form = m_form1.get();
    device::DeviceLink &link = form->deviceLink();
    SettingsPages &settings = form->settings();
    CompareWindow::Host host;
    // The lambdas capture settings and link by reference; both come from the form, which is also
    // the window's parent.
    host.screenBlock = [&settings] { return settings.block(); };
    host.readDevice = [&link] {
        using CompareRead = device::DeviceLink::CompareRead;
        switch (link.readForComparison()) {
        case CompareRead::NoDevice:
            return rs("compare.rskeingeraet");
        case CompareRead::Busy:
            return rs("compare.rsbeschaeftigt");
        case CompareRead::Started:
            break;
        }
        return QString();
    };
    host.takeOver = [&settings](compare::Field field, const wire::ConfigBlock &source) { settings.apply(field, source); };
    host.write = [form, &link] {
        if (!link.isConnected())
            return false;
        // Writing clicks the main window's own button, so it runs through that button's checks and
        // flow.
        form->form()->BtnSchreiben->click();
        return true;
    };
    host.deviceName = [&link] { return link.knowledge().identity().text(); };
    host.showPage = [form](const report::ReportTemplate &page, const QString &title) {
        form->reportComponent()->showPrepared(page, title);
    };
    m_compare = new CompareWindow(std::move(host), form);
    m_compare->setObjectName(QStringLiteral("CompareWindow"));
    // The comparison follows the screen as it changes.
    QObject::connect(&settings, &SettingsPages::changed, m_compare, &CompareWindow::screenChanged);
    // The new window starts with whatever the link already knows about the device.
    showDeviceColumn(m_compare, link.knowledge());
    return m_compare;
}

void AppWindows::showComparison(bool readDevice)
{
    // A pending edit is confirmed first, so the screen block taken next includes it.
    m_form1->confirmPendingEdit();
    compareWindow()->showComparison(readDevice);
}

} // namespace tavix
