// Renders a week's recording in the trend chart: a recording at one row a
// second over the week in which summer time ends, with the device unplugged
// for two hours, a spike, and polling off for a minute every hour, written
// as "Aufzeichnen" writes it and opened as the chart opens it. Opened with
// "Aufzeichnung öffnen…" on the "Verlauf" page of the main window with the
// cursor on Sunday morning, in German, English and French; a damaged copy
// refused; then larger, and zoomed to a day.

#include "../app/windowfixture.h"

#include "i18n/languageswitch.h"
#include "live/csvrecording.h"
#include "live/trendview.h"
#include "recording/recording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

namespace {

using namespace tavix::live;

bool writeWeek(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    CsvRecorder recorder;
    const CsvTitles titles{QStringLiteral("Zeit"),           QStringLiteral("Temperatur"),
                           QStringLiteral("Widerstand unkompensiert"), QStringLiteral("LF unkompensiert"),
                           QStringLiteral("LF kompensiert"), QStringLiteral("Messbereich"),
                           QStringLiteral("Zellkonstante"),  QStringLiteral("Konfig-CRC"),
                           QStringLiteral("Programmversion")};
    if (!recorder.open(std::unique_ptr<QIODevice>(std::move(file)), csvHeader(titles)))
        return false;
    // Wednesday 23 October 2024, 08:00 summer time; on Sunday at 03:00 the
    // clocks go back to 02:00.
    qint64 utc = QDateTime(QDate(2024, 10, 23), QTime(6, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 summerEnds = QDateTime(QDate(2024, 10, 27), QTime(1, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 unplugged = utc + qint64(3.5 * 86400) * 1000; // Saturday evening
    for (qint64 i = 0; i < 604800; ++i) {
        const double hours = double(i) / 3600.0;
        const double noise = std::sin(double(i) * 12.9898) * 43758.5453;
        const double jitter = noise - std::floor(noise) - 0.5;
        tavix::wire::LiveSample s;
        s.temperatureRaw = quint16(std::lround(10 * (21.5 + 2.5 * std::sin((hours - 9) / 24 * 6.2832) + 0.1 * jitter)));
        double microSiemens = 2450 + 120 * std::sin((hours - 6) / 24 * 6.2832) + 40 * std::sin(hours / 7.3) + 3 * jitter;
        if (i >= 370000 && i < 370020)
            microSiemens += 900; // a slug of salt water
        s.conductivityCompRaw = quint32(std::lround(microSiemens * 1000));
        s.conductivityRaw = quint32(std::lround(microSiemens * 1000 * (1 + 0.02 * (s.temperatureRaw / 10.0 - 25))));
        s.resistanceRaw = quint32(std::lround(1e10 / s.conductivityRaw));
        s.rangeIndex = 5;
        const int offset = utc < summerEnds ? 7200 : 3600;
        if (!recorder.writeRow(csvRow(QDateTime::fromMSecsSinceEpoch(utc, QTimeZone(offset)), s, 0x1E05,
                                      QStringLiteral("1.0.0.8"))))
            return false;
        utc += i % 3600 == 3599 ? 60000 : 1000; // polling off for a minute every hour
        if (utc >= unplugged && utc < unplugged + 1000)
            utc += 2 * 3600 * 1000; // unplugged for two hours
    }
    recorder.close();
    return true;
}

// The mouse at a column of the chart, as a user moves it there.
void moveMouse(TrendView *view, int x)
{
    const QPoint at(x, view->chart().plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

} // namespace

bool renderRecording(const QDir &folder, SaveWindow save)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("klaeranlage-woche.csv"));
    if (!writeWeek(path)) {
        qWarning("FAILED: the week's recording could not be written");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    const tavix::recording::LoadedRecording loaded = tavix::recording::loadRecording(path);
    if (!loaded.ok()) {
        qWarning("FAILED: %s", qPrintable(tavix::recording::refusalText(loaded.refusal, path)));
        return false;
    }
    qInfo("%s: %.1f MiB, %lld rows, opened in %lld ms", qPrintable(path), QFile(path).size() / 1048576.0,
          static_cast<long long>(loaded.recording->rows), static_cast<long long>(clock.elapsed()));

    // Opened with "Aufzeichnung öffnen…" on the "Verlauf" page, in place of
    // the live trend; in German, whatever the renders before left, then in
    // English and French.
    WindowFixture f;
    f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), QStringLiteral("languages"));
    tavix::i18n::SetDefaultLang(QStringLiteral("de"), {}, QStringLiteral("Tavix-2xAnalog"), f.dir.path());
    TForm1 *form = f.start();
    Ui::TForm1 *ui = f.ui();
    form->show();
    bool ok = QTest::qWaitForWindowExposed(form);
    ui->PageControl1->setCurrentWidget(ui->TabSheet7);
    ui->PageControl2->setCurrentWidget(ui->TabSheet12);
    TrendView *chart = ui->Chart_Verlauf;
    QStringList messages;
    form->setPrompts({.askFilePath = [path](const TForm1::FileQuestion &) { return path; },
                      .showMessage = [&messages](const QString &text) { messages << text; }});
    clock.restart();
    ui->BtnAufzeichnungOeffnen->click();
    ok &= chart->recording() != nullptr;
    qInfo("opened with \"%s\" in %lld ms, drawn on the page", qPrintable(ui->BtnAufzeichnungOeffnen->text()),
          static_cast<long long>(clock.elapsed()));
    for (const QString &message : std::as_const(messages))
        qInfo("  message: %s", qPrintable(message));
    QTest::qWait(100);
    // Sunday, 09:00 on the recording's clock (winter time by then).
    const qint64 sunday = QDateTime(QDate(2024, 10, 27), QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const auto logCursor = [](const TrendView *view) {
        QStringList lines;
        for (const TrendText &line : view->cursor().lines)
            lines << line.text;
        qInfo("  heading: %s", qPrintable(view->chart().heading.text));
        qInfo("  cursor: %s", qPrintable(lines.join(QStringLiteral(" | "))));
    };
    for (const QString code : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}) {
        const int entry = ui->Sprachwahl->findText(code + QStringLiteral(" - "), Qt::MatchStartsWith);
        choose(ui->Sprachwahl, entry);
        QTest::qWait(100);
        moveMouse(chart, trendXOf(chart->chart(), sunday));
        ok &= entry >= 0 && save(ui->TabSheet12, folder, QStringLiteral("aufzeichnung-verlauf-") + code);
        qInfo("  label: %s", qPrintable(ui->LabelVerlaufAufzeichnung->text()));
        logCursor(chart);
    }
    choose(ui->Sprachwahl, ui->Sprachwahl->findText(QStringLiteral("de - "), Qt::MatchStartsWith));
    ok &= save(form, folder, QStringLiteral("aufzeichnung-hauptfenster"));

    // A damaged row: the message as the standard prompt shows it, the chart
    // as it was.
    const QString damaged = scratch.filePath(QStringLiteral("beschaedigt.csv"));
    QFile file(path);
    QFile copy(damaged);
    if (file.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) {
        QList<QByteArray> lines = file.read(2000).split('\n').mid(0, 4);
        QList<QByteArray> fields = lines[2].split(';');
        fields[1] = "2x,5";
        lines[2] = fields.join(';');
        copy.write(lines.join('\n') + '\n');
        copy.close();
    }
    messages.clear();
    form->setPrompts({.askFilePath = [damaged](const TForm1::FileQuestion &) { return damaged; }});
    ui->BtnAufzeichnungOeffnen->click();
    ok &= messages.size() == 1 && chart->recording() != nullptr;
    if (messages.size() != 1)
        qWarning("FAILED: the damaged recording gave %d messages", int(messages.size()));
    if (!messages.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), messages[0], QMessageBox::Ok,
                        form);
        box.show();
        ok &= QTest::qWaitForWindowExposed(&box) && save(&box, folder, QStringLiteral("aufzeichnung-abgelehnt"));
    }

    ui->BtnLiveVerlauf->click();
    ok &= chart->recording() == nullptr;
    ok &= save(ui->TabSheet12, folder, QStringLiteral("aufzeichnung-zurueck-live"));

    // Larger, then a day zoomed in with the keys, around Saturday's unplugging.
    TrendView view;
    view.resize(1000, 360);
    view.show();
    ok &= QTest::qWaitForWindowExposed(&view);
    view.showRecording(loaded.recording);
    QTest::qWait(100);
    moveMouse(&view, trendXOf(view.chart(), sunday));
    ok &= save(&view, QDir(folder), QStringLiteral("aufzeichnung-woche"));
    logCursor(&view);
    const qint64 saturday = QDateTime(QDate(2024, 10, 26), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    view.setWindow({saturday, saturday + 24 * 3600 * 1000});
    QTest::qWait(100);
    moveMouse(&view, trendXOf(view.chart(), saturday + 4 * 3600 * 1000));
    ok &= save(&view, QDir(folder), QStringLiteral("aufzeichnung-tag"));
    logCursor(&view);
    return ok;
}
