// Renders "Serie" after a series of five simulated transmitters, in German
// and English: the second keeps a byte wrong, the fourth is pulled out while
// its write is on its way. The records, the summary and the table's page
// stay in series-<language>/ beside the pictures.

#include "../app/windowfixture.h"

#include "device/simulatoroptions.h"
#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "report/reportpainter.h"
#include "series/serieswindow.h"
#include "ui_serieswindow.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTest>

using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp
using Stage = tavix::series::SeriesRun::Stage;

namespace {

// Runs one series of five devices and saves its pictures and table page; true only if every step
// and picture succeeded.
bool renderIn(const QString &language, const QString &suffix, const QDir &folder, SaveWindow save)
{
    WindowFixture f;
    std::vector<tavix::device::SimulatedTransmitter::SeriesDevice> devices;
    for (int i = 1; i <= 5; ++i)
        devices.push_back({tavix::device::seriesSerial(i).toStdWString(), i == 2, i == 4});
    f.device.setSeries(std::move(devices));
    // Without the shipped report templates or a connection the run gives up before any picture is
    // saved.
    if (!f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), QStringLiteral("reports")) || !showAndConnect(f))
        return false;
    // The first run passes an empty language, which skips the switch and keeps the texts the
    // fixture starts with.
    if (!language.isEmpty()) {
        const QStringList catalogues = tavix::i18n::findCatalogues(
            QFileInfo(QStringLiteral(TAVIX_SHIPPED_LANGUAGES)).path(), QStringLiteral("Tavix-2xAnalog"));
        tavix::i18n::SetDefaultLang(language, catalogues, QStringLiteral("Tavix-2xAnalog"));
    }
    // An empty suffix gives the folder series-de, and "-en" gives series-en.
    const QString records = folder.filePath(QStringLiteral("series") + (suffix.isEmpty() ? QStringLiteral("-de") : suffix));
    // Emptied first, so records from an earlier run do not mix with this one's.
    QDir(records).removeRecursively();
    QDir().mkpath(records);

    f.ui()->Serie1->trigger();
    SeriesWindow *window = f.windows->seriesWindow();
    Ui::SeriesWindow *ui = window->form();
    ui->Ordner->setText(QDir::toNativeSeparators(records));
    ui->Techniker->setText(QStringLiteral("Anna Berg"));
    ui->Anzahl->setValue(5);
    bool ok = save(window, folder, QStringLiteral("series-setup") + suffix);
    ui->BtnStart->click();
    const QStringList tags{QStringLiteral("FT-101"), QStringLiteral("FT-102"), QStringLiteral("TT/103"),
                           QStringLiteral("FT-104"), QStringLiteral("FT-105")};
    for (int i = 0; i < tags.size(); ++i) {
        QTest::keyClicks(ui->Messstelle, tags[i]);
        QTest::keyClick(ui->Messstelle, Qt::Key_Return);
        // Each tag must reach either the next tag prompt or the end of the series before the loop
        // goes on.
        ok &= waitFor([window] { return window->run().stage() == Stage::Tag || window->run().stage() == Stage::Finished; },
                      "a device of the series did not end");
        // At i == 3, the fourth tag, the picture shows the window mid-run.
        if (i == 3)
            ok &= save(window, folder, QStringLiteral("series-running") + suffix);
        // The fifth tag gets no click; by then the run is expected to have finished.
        if (i + 1 < tags.size())
            ui->BtnSimulation->click();
    }
    ok &= save(window, folder, QStringLiteral("series-finished") + suffix);

    // The page is rendered into memory first; the file write only passes if every byte was
    // written.
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    ok &= tavix::report::writePdf(window->tablePage(), &page, QStringLiteral("Serie"));
    QFile out(folder.filePath(QStringLiteral("series-table") + suffix + QStringLiteral(".pdf")));
    ok &= out.open(QIODevice::WriteOnly) && out.write(page.data()) == page.data().size();
    return ok;
}

} // namespace

bool renderSeries(const QDir &folder, SaveWindow save)
{
    bool ok = renderIn(QString(), QString(), folder, save);
    // Uses &= rather than &&, so the English run happens even after a failed German one.
    ok &= renderIn(QStringLiteral("en"), QStringLiteral("-en"), folder, save);
    return ok;
}
