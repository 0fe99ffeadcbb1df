// The main window's side of "Vergleichen": the window's access to the
// screen, a read of the device's configuration that leaves the screen alone,
// and taking a value into the screen through the controls.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/rangetable.h"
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
    host.screenBlock = [this] { return wire::configBlockFrom(deviceConfig()); };
    host.readDevice = [this] { return startCompareRead(); };
    host.abandonRead = [this] {
        if (m_link->pendingTransfer() == tavix::device::Transfer::Compare)
            m_link->abandonTransfer();
    };
    host.takeOver = [this](compare::Field field, const wire::ConfigBlock &source) { takeOverField(field, source); };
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

void TForm1::takeOverField(compare::Field field, const wire::ConfigBlock &source)
{
    using compare::Field;
    // As a user would set it: the handlers of the controls run, the range's
    // limits clamp, and the LED rules adjust the partner edit.
    const auto choose = [](QComboBox *box, int index, auto click, auto change) {
        if (index < 0 || index >= box->count())
            return;
        click();
        box->setCurrentIndex(index);
        change();
    };
    const auto points = [&](QDoubleSpinBox *from, QDoubleSpinBox *to, qint32 sourceFrom, qint32 sourceTo) {
        // Per cm in the source's unit, then in the unit of the screen's range.
        const auto a = compare::switchingPoint(source, sourceFrom);
        const auto b = compare::switchingPoint(source, sourceTo);
        const tavix::RangeRow *row = tavix::rangeRow(source.rangeIndex);
        if (!a || !b || !row || m_derived.unitFactor == 0)
            return;
        const double scale = double(row->unitFactor) / m_derived.unitFactor;
        from->setValue(*a * scale);
        to->setValue(*b * scale);
    };
    const quint8 mode = source.modeFlags;
    switch (field) {
    case Field::Range:
        choose(ui->CB_Messbereich, source.rangeIndex, [this] { CB_MessbereichClick(); },
               [this] { CB_MessbereichChange(); });
        break;
    case Field::CellConstant: {
        QRadioButton *button = nullptr;
        switch (wire::liveCellConstantFromFlags(mode)) {
        case wire::LiveCellConstant::ZK1: button = ui->RB_ZK_1; break;
        case wire::LiveCellConstant::ZK01: button = ui->RB_ZK_01; break;
        case wire::LiveCellConstant::ZK001: button = ui->RB_ZK_001; break;
        case wire::LiveCellConstant::Invalid: break;
        }
        // A button the screen's range does not allow cannot be chosen.
        if (button && button->isEnabled())
            button->setChecked(true);
        break;
    }
    case Field::Adjustment:
        ui->FSE_ZK->setValue(wire::adjustmentFromByte(quint8(source.adjustment)));
        break;
    case Field::Compensation:
        (mode & wire::ModeFlag::CompLinear ? ui->RB_TK_LIN : ui->RB_TK_NAT)->setChecked(true);
        break;
    case Field::Coefficient:
        ui->SE_TK_LIN->setValue(wire::coefficientFromByte(source.linearCoefficient));
        break;
    case Field::Reference:
        (mode & wire::ModeFlag::Ref25 ? ui->RB_RT_25 : ui->RB_RT_20)->setChecked(true);
        break;
    case Field::RedRange:
        points(ui->FloatSpinEdit_r_min, ui->FloatSpinEdit_r_max, source.redFrom, source.redTo);
        break;
    case Field::GreenRange:
        points(ui->FloatSpinEdit_g_min, ui->FloatSpinEdit_g_max, source.greenFrom, source.greenTo);
        break;
    case Field::Analog1Source:
        choose(ui->CB_analog1_quelle, source.analog1Flags & wire::AnalogFlag::TemperatureSource,
               [this] { CB_analog1_quelleClick(); }, [this] { CB_analog1_quelleChange(); });
        break;
    case Field::Analog1Signal:
        choose(ui->CB_Analog1Out, (source.analog1Flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift,
               [this] { CB_Analog1OutClick(); }, [this] { CB_Analog1OutChange(); });
        break;
    case Field::Analog2Source:
        choose(ui->CB_analog2_quelle, source.analog2Flags & wire::AnalogFlag::TemperatureSource,
               [this] { CB_analog2_quelleClick(); }, [this] { CB_analog2_quelleChange(); });
        break;
    case Field::Analog2Signal:
        choose(ui->CB_Analog2Out, (source.analog2Flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift,
               [this] { CB_Analog2OutClick(); }, [this] { CB_Analog2OutChange(); });
        break;
    case Field::MeasuringMode:
    case Field::Other:
        break; // nothing on the pages shows them
    }
}
