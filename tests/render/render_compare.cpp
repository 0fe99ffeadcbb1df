// Renders "Vergleichen" as a user reaches it: a device whose configuration
// changed behind the program's back, the warning with its button
// "Unterschiede zeigen", the comparison with a file beside it, then only the
// differences, and the comparison's page as the preview prints it.

#include "../app/windowfixture.h"

#include "compare/comparewindow.h"
#include "configfile/configfile.h"
#include "device/EasyHID.h"
#include "device/Unit3.h"
#include "report/frpreview.h"
#include "report/frreport.h"
#include "report/reportpainter.h"
#include "ui_Unit3.h"
#include "ui_comparewindow.h"

#include <QTest>

using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

// Starts the program against the simulated device, lets the device's stored configuration change
// so that the mismatch warning opens, then saves the warning, the comparison with a file, the same
// comparison with only its differences and its print preview through `save`. Each failed step only
// clears `ok`, so later pictures are still attempted.
bool renderCompare(const QDir &folder, SaveWindow save)
{
    WindowFixture f;
    TForm1 *form = f.start();
    form->setPollingInterval(200);
    form->show();
    f.device.plugIn();
    bool ok = waitFor([form] { return form->easyHID()->IsConnected(); }, "no connection to the simulator");
    // Waits until a first measurement has arrived, not only the connection.
    ok &= waitFor([form] { return form->trend().lastSampleIndex().has_value(); }, "no measurement");

    // The stored block differs from the start block in greenTo and linearCoefficient, which is
    // what brings up the warning.
    tavix::wire::ConfigBlock changed = tavix::device::SimulatedTransmitter::startBlock();
    changed.greenTo = 20000;     // 2.000 µS/cm
    changed.linearCoefficient = 25;
    f.device.setStoredBlock(changed);
    TForm3 *warning = f.windows->form3();
    ok &= waitFor([warning] { return warning->isVisible(); }, "no mismatch warning");
    ok &= save(warning, folder, QStringLiteral("mismatch-warning"));

    // The file's configuration differs from the defaults as well, giving the file column
    // differences of its own.
    tavix::DeviceConfig fileConfig;
    fileConfig.cellConstantAdjust = 1.5;
    fileConfig.analog1Signal = 1;
    const QString file = f.dir.filePath(QStringLiteral("anlage3.qob"));
    ok &= tavix::configfile::saveConfiguration(file, QStringLiteral("1.0.0.8"), fileConfig).ok();

    warning->form()->Button3->click();
    CompareWindow *window = f.windows->compareWindow();
    // The file is added only once the device column holds a block.
    ok &= waitFor([window] { return window->comparison().block(tavix::compare::Column::Device).has_value(); },
                  "no device column");
    window->compareWithFile(file);
    ok &= save(window, folder, QStringLiteral("compare"));
    window->form()->CB_NurUnterschiede->setChecked(true);
    ok &= save(window, folder, QStringLiteral("compare-differences"));

    window->form()->BtnDrucken->click();
    // Without a preview nothing is saved and the run counts as failed.
    if (TfrPreview *preview = form->reportComponent()->preview()) {
        ok &= save(preview, folder, QStringLiteral("compare-preview"));
        const QString pdf = folder.filePath(QStringLiteral("compare.pdf"));
        QFile out(pdf);
        // The prepared page is also written as a PDF beside the pictures.
        ok &= out.open(QIODevice::WriteOnly)
            && tavix::report::writePdf(form->reportComponent()->preparedReport().page, &out,
                                        QStringLiteral("Vergleich"));
        qInfo("wrote %s", qPrintable(pdf));
    } else {
        qWarning("FAILED: no preview of the comparison");
        ok = false;
    }
    return ok;
}
