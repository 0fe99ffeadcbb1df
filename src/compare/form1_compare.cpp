// The main window's side of "Vergleichen": the window's access to the
// screen, a read of the device's configuration that leaves the screen alone,
// and taking a value into the screen through the controls.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/settingspages.h"
#include "compare/comparewindow.h"
#include "compare/configfields.h"
#include "device/devicelink.h"
#include "i18n/messages.h"
#include "report/frreport.h"

using tavix::i18n::rs;
namespace compare = tavix::compare;
namespace wire = tavix::wire;

void TForm1::wireCompareControls()
{
    CompareWindow::Host host;
    host.screenBlock = [this] { return m_settings->block(); };
    host.readDevice = [this] { return startCompareRead(); };
    host.takeOver = [this](compare::Field field, const wire::ConfigBlock &source) { m_settings->apply(field, source); };
    host.write = [this] {
        if (!m_link->isConnected())
            return false;
        ui->BtnSchreiben->click();
        return true;
    };
    host.deviceName = [this] { return m_link->knowledge().identity().text(); };
    host.showPage = [this](const tavix::report::ReportTemplate &page, const QString &title) {
        frReport1->showPrepared(page, title);
    };
    m_compare = new CompareWindow(std::move(host), this);
    // The comparison follows the screen as it changes.
    connect(m_settings, &tavix::SettingsPages::changed, m_compare, &CompareWindow::screenChanged);
    m_compare->setObjectName(QStringLiteral("CompareWindow"));
    connect(ui->Vergleichen1, &QAction::triggered, this, &TForm1::Vergleichen1Click);
}

void TForm1::Vergleichen1Click()
{
    showComparison(false);
}

void TForm1::showComparison(bool readDevice)
{
    confirmPendingEdit();
    m_compare->showComparison(readDevice);
}

QString TForm1::startCompareRead()
{
    using CompareRead = tavix::device::DeviceLink::CompareRead;
    switch (m_link->readForComparison()) {
    case CompareRead::NoDevice:
        return rs("compare.rskeingeraet");
    case CompareRead::Busy:
        return rs("compare.rsbeschaeftigt");
    case CompareRead::Started:
        break;
    }
    return QString();
}

const std::optional<wire::ConfigBlock> &TForm1::knownDeviceBlock() const
{
    return m_link->knowledge().block();
}
