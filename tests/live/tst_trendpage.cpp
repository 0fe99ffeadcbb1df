// The "Verlauf" page and "Aufzeichnen" in the main window: measurements
// recorded through the real receive path (reader thread, polling on, the
// simulated transmitter), the question before a file is replaced, write
// failures, closing, and the new texts in another language.

#include "app/windowfixture.h"
#include "livetesting.h"

#include "app/fileversion.h"
#include "device/EasyHID.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "live/trendview.h"

#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
namespace wire = tavix::wire;
using Fault = tavix::device::SimulatedTransmitter::Fault;
using tavix::i18n::rs;
using tavix::live::TrendGap;

namespace {

// The UTF-8 byte order mark that every recording must start with; csvLines strips it before
// splitting the file into lines.
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");
// The expected first line of a recording: nine semicolon-separated German column titles, which is
// why every data row is checked for nine fields (eight semicolons).
const QString GermanHeader = u"Zeit;Temperatur (°C);Widerstand unkompensiert (Ohm·cm);LF unkompensiert (µS/cm);"
                             "LF kompensiert (µS/cm);Messbereich;Zellkonstante (1/cm);Konfig-CRC;Programmversion"_s;

// The lines of a recording after its byte order mark; empty when the file
// does not start with one or does not end with a line end.
QStringList csvLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A file cut off in the middle of a line has no trailing CRLF and so yields an empty list; the
    // write-failure test relies on this to detect a partial row.
    if (!bytes.startsWith(Bom) || !bytes.endsWith("\r\n"))
        return {};
    QStringList lines = QString::fromUtf8(bytes.mid(Bom.size())).split(u"\r\n"_s);
    // Splitting on CRLF leaves an empty string after the final line end, for example "a\r\nb\r\n"
    // gives "a", "b", "", so dropping the last entry leaves exactly the written lines.
    lines.removeLast();
    return lines;
}

// Collects the gap kinds in buffer order, so the last element is the most recent gap in the trend.
QList<TrendGap> gapsOf(const tavix::live::TrendBuffer &trend)
{
    QList<TrendGap> gaps;
    for (qsizetype i = 0; i < trend.size(); ++i) {
        if (trend.at(i).isGap())
            gaps << trend.at(i).gap();
    }
    return gaps;
}

// What the screen shows of a widget, without painting it again.
QImage onScreen(QWidget *widget)
{
    // grabWindow takes coordinates within the top-level window, so the widget's position is mapped
    // there first.
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()->grabWindow(widget->window()->winId(), origin.x(), origin.y(), widget->width(),
                                        widget->height()).toImage();
}

// Hidden tabs are skipped, so the comparisons see only the tab titles the user can see.
QStringList visibleTabs(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            texts << tabs->tabText(i);
    }
    return texts;
}

} // namespace

// Each slot builds its own WindowFixture, so no window, device or file carries over from one test
// to the next.
class TstTrendPage : public QObject
{
    Q_OBJECT

private slots:
    void recordsTheAcceptedMeasurementsOfThePolling()
    {
        WindowFixture f;
        QVERIFY(showAndConnect(f, true));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        QVERIFY(form->livePolling());
        // A 100 ms interval makes the frame counts below reachable within the 5 second timeouts.
        form->setPollingInterval(100); // the same path, ten times a second
        const QString path = f.dir.filePath(u"messung.csv"_s);
        // The file question always answers with the same path, so no dialog opens.
        form->setPrompts({.askFilePath = [path](const TForm1::FileQuestion &) { return path; }});

        // Measurements before the recording stay out of the file.
        QTRY_VERIFY_WITH_TIMEOUT(form->trend().lastSampleIndex().has_value(), 5000);
        QVERIFY(!QFile::exists(path));
        ui->BtnAufzeichnen->click();
        QVERIFY(form->isRecording());
        QVERIFY(ui->BtnAufzeichnen->isChecked());
        QVERIFY(!ui->BtnAufzeichnen->icon().isNull());
        QCOMPARE(ui->LabelAufzeichnung->text(), u"messung.csv"_s);

        // Protocol lines written before the recording started are excluded from all counts through
        // this mark.
        const qsizetype mark = form->protocolLines().size();
        const QString frame = u"Messdaten empfangen"_s;
        const QString rejection = u"Länge NOK: Erwartet 29, empfangen: 25"_s;
        // Counts exact matches only, among the protocol lines logged after the mark.
        const auto since = [&](const QString &line) { return form->protocolLines().mid(mark).count(line); };
        QTRY_VERIFY_WITH_TIMEOUT(since(frame) >= 4, 5000);
        // A rejected frame is also logged as received, so the accepted count is frames minus
        // rejections; for example, 12 frames with 3 rejections expects 9 rows.
        f.device.setFault(Fault::WrongLength);
        QTRY_VERIFY_WITH_TIMEOUT(since(rejection) >= 2, 5000);
        f.device.setFault(Fault::None);
        // At least eight accepted frames are required before recording stops.
        QTRY_VERIFY_WITH_TIMEOUT(since(frame) - since(rejection) >= 8, 5000);
        ui->SB_Autoget->click(); // polling off
        // The counts are taken only after this wait, so a reply already in flight is counted as
        // well as written.
        QTest::qWait(300);       // an answer on its way still counts
        ui->BtnAufzeichnen->click();
        QVERIFY(!form->isRecording());
        QVERIFY(!ui->BtnAufzeichnen->isChecked());
        QVERIFY(ui->BtnAufzeichnen->icon().isNull());
        QVERIFY(ui->LabelAufzeichnung->text().isEmpty());
        const qsizetype rejected = since(rejection);
        const qsizetype accepted = since(frame) - rejected;

        QStringList rows = csvLines(path);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.takeFirst(), GermanHeader);
        QCOMPARE(rows.size(), accepted);
        // The CRC is written as "0x" plus four zero-padded uppercase hex digits, for example 0x1a2
        // becomes "0x01A2".
        const QString checksum = u"0x"_s + u"%1"_s.arg(f.device.storedBlock().crc(), 4, 16, QLatin1Char('0')).toUpper();
        // Whole seconds with a UTC offset and no fractional part.
        const QRegularExpression isoTime(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"_s);
        // Numbers use a decimal comma, as in "23,1".
        const QRegularExpression decimal(u"^\\d+(,\\d+)?$"_s);
        QDateTime previous;
        for (const QString &row : rows) {
            const QStringList fields = row.split(u';');
            QCOMPARE(fields.size(), 9);
            QVERIFY2(isoTime.match(fields[0]).hasMatch(), qPrintable(fields[0]));
            const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODate);
            // Row times must never decrease.
            QVERIFY(time.isValid() && (!previous.isValid() || previous <= time));
            previous = time;
            for (int column : {1, 2, 3, 4})
                QVERIFY2(decimal.match(fields[column]).hasMatch(), qPrintable(row));
            QCOMPARE(fields[5], u"5.000µS"_s);
            QCOMPARE(fields[6], u"1"_s);
            QCOMPARE(fields[7], checksum);
            QCOMPARE(fields[8], tavix::ReadFileVersion());
        }
        // The newest row's temperature must match what the label shows, so the file and the
        // display agree.
        QCOMPARE(rows.last().split(u';')[1] + u" °C"_s, ui->TempLabel->text());

        // The trend saw the rejections and the end of polling.
        const QList<TrendGap> gaps = gapsOf(form->trend());
        QVERIFY(gaps.contains(TrendGap::Rejected));
        // Switching polling off is the last event, so the newest gap is Stopped.
        QCOMPARE(gaps.last(), TrendGap::Stopped);
        QCOMPARE(form->trend().last().gap(), TrendGap::Stopped);
    }

    // Each row gives the file present beforehand, the dialog's answer and the overwrite answer,
    // then the expected question, the file recorded to and whether a message appears.
    void recordingAsksBeforeReplacingAFile_data()
    {
        QTest::addColumn<QString>("existing"); // a file there before, with "alt"
        QTest::addColumn<QString>("chosen");   // what the dialog answers
        QTest::addColumn<bool>("replace");     // the answer to the question
        QTest::addColumn<QString>("asked");    // the file asked about, if any
        QTest::addColumn<QString>("recorded"); // the file recorded to, if any
        QTest::addColumn<bool>("message");
        QTest::newRow("cancelled") << QString() << QString() << true << QString() << QString() << false;
        QTest::newRow("new file, .csv added") << QString() << u"neu"_s << true << QString() << u"neu.csv"_s << false;
        QTest::newRow("replaced") << u"alt.csv"_s << u"alt.csv"_s << true << u"alt.csv"_s << u"alt.csv"_s << false;
        QTest::newRow("kept") << u"alt.csv"_s << u"alt.csv"_s << false << u"alt.csv"_s << QString() << false;
        // The bare name "alt" gets ".csv" added before the existing file is found and the question
        // is asked.
        QTest::newRow("kept, asked after .csv is added") << u"alt.csv"_s << u"alt"_s << false << u"alt.csv"_s
                                                         << QString() << false;
        // A folder that does not exist produces a single message and no recording.
        QTest::newRow("missing folder") << QString() << u"fehlt/neu.csv"_s << true << QString() << QString() << true;
    }

    void recordingAsksBeforeReplacingAFile()
    {
        QFETCH(QString, existing);
        QFETCH(QString, chosen);
        QFETCH(bool, replace);
        QFETCH(QString, asked);
        QFETCH(QString, recorded);
        QFETCH(bool, message);
        WindowFixture f;
        TForm1 *form = f.start();
        // An empty name stays empty, so the "none" columns compare directly with an empty
        // askedAbout or recordingPath.
        const auto inDir = [&f](const QString &name) { return name.isEmpty() ? name : f.dir.filePath(name); };
        if (!existing.isEmpty()) {
            QFile old(inDir(existing));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alt");
        }
        form->setPrompts({.askFilePath = [&](const TForm1::FileQuestion &question) {
            // Only a dialog whose filter ends with "(*.csv)" gets the chosen name; any other
            // dialog gets an empty answer, as if cancelled.
            return question.filter.endsWith(u"(*.csv)"_s) ? inDir(chosen) : QString();
        }});
        QString askedAbout;
        form->setPrompts({.askOverwrite = [&](const QString &path) {
            askedAbout = path;
            return replace;
        }});
        QStringList messages;
        form->setPrompts({.showMessage = [&](const QString &text) { messages << text; }});

        f.ui()->BtnAufzeichnen->click();
        // askedAbout stays empty when no question was asked.
        QCOMPARE(askedAbout, inDir(asked));
        QCOMPARE(form->isRecording(), !recorded.isEmpty());
        QCOMPARE(f.ui()->BtnAufzeichnen->isChecked(), !recorded.isEmpty());
        QCOMPARE(form->recordingPath(), inDir(recorded));
        QCOMPARE(messages.size(), message ? 1 : 0);
        if (message)
            QVERIFY2(messages[0].startsWith(rs("unit1.rsaufzeichnungnichtgestartet")), qPrintable(messages[0]));
        // Stopping first ensures the header line is complete before csvLines reads the file.
        form->StopRecording();
        // No measurements are queued in this test, so a recorded file holds the header alone.
        if (!recorded.isEmpty())
            QCOMPARE(csvLines(inDir(recorded)), QStringList{GermanHeader});
        // Covers the cancelled and kept cases: a file that was not recorded to must still contain
        // its original "alt" bytes.
        if (!existing.isEmpty() && recorded != existing) {
            QFile old(inDir(existing));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("alt"));
        }
    }

    void aWriteFailureStopsTheRecording_data()
    {
        QTest::addColumn<bool>("whileRecording");
        QTest::newRow("full disk at the start") << false;
        QTest::newRow("file size limit while recording") << true;
    }

    void aWriteFailureStopsTheRecording()
    {
#if !defined(Q_OS_LINUX)
        // /dev/full and RLIMIT_FSIZE are only used on Linux.
        QSKIP("needs /dev/full and file size limits");
#else
        QFETCH(bool, whileRecording);
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("no /dev/full here");
        WindowFixture f;
        QVERIFY(showAndConnect(f, true));
        TForm1 *form = f.form1();
        form->setPollingInterval(100);
        const QString path = f.dir.filePath(u"messung.csv"_s);
        if (!whileRecording)
            QVERIFY(QFile::link(u"/dev/full"_s, path));
        form->setPrompts({.askFilePath = [path](const TForm1::FileQuestion &) { return path; }});
        form->setPrompts({.askOverwrite = [](const QString &) { return true; }});
        QStringList messages;
        form->setPrompts({.showMessage = [&](const QString &text) { messages << text; }});

        // Room for the header and a few rows.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of
        // ending the process; the current soft limit is saved so it can be restored.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        if (whileRecording) {
            // A 600-byte limit leaves room for the header and a few rows before a later write
            // fails while recording.
            limit.rlim_cur = 600;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        }
        f.ui()->BtnAufzeichnen->click();
        // Up to eight seconds for the failure message, since rows arrive only every 100 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 8000);
        limit.rlim_cur = unlimited;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);

        QVERIFY(!form->isRecording());
        QVERIFY(!f.ui()->BtnAufzeichnen->isChecked());
        QCOMPARE(messages.size(), 1);
        const char *key = whileRecording ? "unit1.rsaufzeichnungabgebrochen" : "unit1.rsaufzeichnungnichtgestartet";
        QVERIFY2(messages[0].startsWith(rs(key)), qPrintable(messages[0]));
        // The message names the file in native separator form.
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(path)));
        if (whileRecording) {
            // Whole rows stay, nothing after them.
            QStringList rows = csvLines(path);
            // An empty result here means the file ends in the middle of a row.
            QVERIFY2(!rows.isEmpty(), "the file ends in the middle of a line");
            QCOMPARE(rows.takeFirst(), GermanHeader);
            QVERIFY(!rows.isEmpty());
            for (const QString &row : rows)
                QCOMPARE(row.count(u';'), 8);
        }
#endif
    }

    void closingTheProgramEndsTheRecording()
    {
        WindowFixture f;
        // No polling here; measurements are fed to the device one at a time.
        QVERIFY(showAndConnect(f, false));
        TForm1 *form = f.form1();
        const QString path = f.dir.filePath(u"messung.csv"_s);
        form->setPrompts({.askFilePath = [path](const TForm1::FileQuestion &) { return path; }});
        f.ui()->BtnAufzeichnen->click();
        f.device.queueRead(measurement(form, 2500000, 231));
        // Two lines mean the header plus the one queued measurement; column 4 shows the 2500000
        // value as "2500".
        QTRY_COMPARE_WITH_TIMEOUT(csvLines(path).size(), 2, 5000);
        QCOMPARE(csvLines(path).last().split(u';').value(4), u"2500"_s);

        // Closing the window ends the recording.
        form->close();
        QVERIFY(!form->isRecording());
        f.device.queueRead(measurement(form, 2600000, 232));
        QTRY_COMPARE_WITH_TIMEOUT(form->liveTemperature(), 23.2, 5000);
        QCOMPARE(csvLines(path).size(), 2);
    }

    void verlaufShowsTheTrendInTheUsersLanguage()
    {
        // One second between events, so the chart spreads them out; the
        // clock outlives the windows, whose closing still stamps a gap.
        QDateTime clock = QDateTime::currentDateTime();
        WindowFixture f;
        QVERIFY(f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), u"languages"_s));
        QVERIFY(showAndConnect(f, false));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        // Each sample is stamped one second after the previous one; the clock is captured by
        // reference and declared before the fixture, so it outlives the window.
        form->setSampleClock([&clock] { return clock = clock.addSecs(1); });
        QCOMPARE(visibleTabs(ui->PageControl2), (QStringList{u"Leitwert"_s, u"Temperatur"_s, u"Verlauf"_s}));
        ui->PageControl2->setCurrentWidget(ui->TabSheet12);
        // Index 2 of the span box selects TrendSpan::All, as checked on the next line.
        choose(ui->CB_Verlauf, 2);
        QCOMPARE(ui->Chart_Verlauf->span(), tavix::live::TrendSpan::All);

        for (quint16 temperature : {231, 232, 233})
            f.device.queueRead(measurement(form, 2500000, temperature));
        QTRY_COMPARE_WITH_TIMEOUT(form->liveTemperature(), 23.3, 5000);
        f.device.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!form->easyHID()->IsConnected(), 5000);
        QCOMPARE(form->trend().last().gap(), TrendGap::Unplugged);
        tavix::live::TrendChartGeometry chart = ui->Chart_Verlauf->chart();
        QVERIFY(chart.hasData);
        // The only gap line lies on the plot's right edge, where the unplugging is the newest
        // event.
        QCOMPARE(chart.gapLines, QList<int>{chart.plot.right()}); // the unplugging
        QCOMPARE(chart.conductivityTitle.text, u"LF kompensiert (µS/cm)"_s);
        // A point at the newest conductivity's x, at mid-height of the plot, for the tooltip
        // lookups.
        const QPoint newest(chart.lastConductivity.x(), chart.plot.center().y());
        QVERIFY2(ui->Chart_Verlauf->toolTipAt(newest).contains(u"\nLF kompensiert: 2500 µS/cm\nTemperatur: 23,3 °C"_s),
                 qPrintable(ui->Chart_Verlauf->toolTipAt(newest)));

        const QImage german = onScreen(ui->Chart_Verlauf);
        choose(ui->Sprachwahl, 1); // en
        // Retries until the screen pixels differ, which proves the chart was repainted and not
        // only recomputed.
        QTRY_VERIFY(onScreen(ui->Chart_Verlauf) != german); // drawn again, not only computed
        QCOMPARE(visibleTabs(ui->PageControl2), (QStringList{u"Conductivity"_s, u"Temperature"_s, u"Trend"_s}));
        QCOMPARE(ui->BtnAufzeichnen->text(), u"Record"_s);
        // The chosen span keeps its index across the language change while its text is translated.
        QCOMPARE(ui->CB_Verlauf->currentIndex(), 2);
        QCOMPARE(ui->CB_Verlauf->currentText(), u"All"_s);
        chart = ui->Chart_Verlauf->chart();
        QCOMPARE(chart.conductivityTitle.text, u"Cond. compensated (µS/cm)"_s);
        QCOMPARE(chart.temperatureTitle.text, u"Temperature (°C)"_s);
        // The labels switch to English, but the test still expects the decimal comma in "23,3".
        QVERIFY(ui->Chart_Verlauf->toolTipAt(newest).contains(u"\nTemperature: 23,3 °C"_s));

        // Switching back to index 0 restores the German tab titles and axis title.
        choose(ui->Sprachwahl, 0);
        QCOMPARE(visibleTabs(ui->PageControl2).last(), u"Verlauf"_s);
        QCOMPARE(ui->Chart_Verlauf->chart().conductivityTitle.text, u"LF kompensiert (µS/cm)"_s);
    }
};

QTEST_MAIN(TstTrendPage)
#include "tst_trendpage.moc"
