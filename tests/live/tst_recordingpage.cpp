// "Aufzeichnung öffnen…" on the "Verlauf" page of the main window: a
// recording shown in the chart in place of the live trend, the span selector
// disabled meanwhile and the file and its span named; live measurements
// arriving meanwhile go on into the trend, and "Live-Verlauf" shows it again.
// Files that are no recording, a damaged row, a file too large, a recording
// thinned and a cancelled question each tell the user what they should, and
// leave the chart as it was when nothing can be shown. The texts follow a
// language switch.

#include "app/windowfixture.h"
#include "livetesting.h"

#include "device/EasyHID.h"
#include "device/wireformat.h"
#include "live/recordingviewer.h"
#include "live/trendchart.h"
#include "live/trendview.h"
#include "recording/recording.h"
#include "recording/recordingtesting.h"
#include "testing/files.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace recordingtesting;
namespace wire = tavix::wire;

namespace {

// 2024-05-01 14:00:00 +02:00, where steadyRows starts.
const qint64 Start = QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();

// The bytes of a recording of `count` steady rows with line `line` (the
// header being line 1) replaced by `text`.
QByteArray withLine(int count, int line, const QByteArray &text)
{
    QList<QByteArray> lines = recordingBytes(steadyRows(count)).split('\n');
    lines[line - 1] = text + '\r';
    return lines.join('\n');
}

// The fields of a steady row (line 4 of a recording) with one replaced.
QByteArray rowWithField(int column, const QByteArray &field)
{
    QList<QByteArray> fields = recordingBytes(steadyRows(3)).split('\n')[3].chopped(1).split(';');
    // Columns count from zero; column 1 is the temperature field, as the damaged-field row's
    // message shows.
    fields[column] = field;
    return fields.join(';');
}

// The main window on the "Verlauf" page with the file question and messages recorded instead of
// shown, so each test can check what the user is asked and told.
struct Page
{
    WindowFixture f;
    TForm1 *form = nullptr;
    Ui::TForm1 *ui = nullptr;
    QString answer;                    // what the file question answers
    QList<tavix::FileQuestion> asked;  // the questions asked
    QStringList messages;

    // Shows the "Verlauf" page, the simulated transmitter plugged in and
    // polling off.
    bool start()
    {
        if (!showAndConnect(f, false))
            return false;
        form = f.form1();
        ui = f.ui();
        ui->PageControl2->setCurrentWidget(ui->TabSheet12);
        // With the prompts replaced, no dialog opens: the question is recorded and answered with
        // answer, an empty answer standing for a cancelled question.
        form->setPrompts({.askFilePath =
                              [this](const tavix::FileQuestion &question) {
                                  asked << question;
                                  return answer;
                              },
                          .showMessage = [this](const QString &text) { messages << text; }});
        return true;
    }

    QString path(const QString &name) const { return f.dir.filePath(name); }
    TrendView *chart() const { return ui->Chart_Verlauf; }
    // Null while the live trend is shown.
    const tavix::recording::Recording *shown() const { return chart()->recording(); }

    // "Aufzeichnung öffnen…", answered with `file`.
    void open(const QString &file)
    {
        // Set before the click, since the question is asked during it, as the counts checked right
        // after each open show.
        answer = file;
        ui->BtnAufzeichnungOeffnen->click();
    }

    // A measurement through the reader thread, into the live trend.
    bool measure(quint16 temperature)
    {
        // Waits up to five seconds for the reader thread's entry to reach the trend; the raw
        // temperature is in tenths, so 231 reads as 23.1.
        const qsizetype before = form->trend().size();
        f.device.queueRead(measurement(form, 2500000, temperature));
        return QTest::qWaitFor([&] { return form->trend().size() > before; }, 5000)
            && form->liveTemperature() == temperature / 10.0;
    }

    // The live trend on the page, its controls as they are without a recording.
    bool showsLive() const
    {
        // A recording left shown, or any of these controls left as they are for a recording, fails
        // the check.
        return !shown() && ui->CB_Verlauf->isEnabled() && ui->BtnLiveVerlauf->isHidden()
            && ui->LabelVerlaufAufzeichnung->isHidden();
    }
};

} // namespace

// Drives "Aufzeichnung öffnen…" and "Live-Verlauf" through the real main window, with a simulated
// transmitter and recorded questions and messages.
class TstRecordingPage : public QObject
{
    Q_OBJECT

private slots:
    void aRecordingInPlaceOfTheLiveTrendAndBack()
    {
        Page p;
        QVERIFY(p.start());
        // Index 1 is the one-hour span, which must still be chosen when the live trend returns.
        choose(p.ui->CB_Verlauf, 1); // an hour
        QVERIFY(p.measure(231));
        QVERIFY(p.showsLive());
        const QString file = p.path(u"anlage/nacht.csv"_s);
        QVERIFY(writeFile(file, recordingBytes(steadyRows(120))));

        p.open(file);
        QCOMPARE(p.asked.size(), 1);
        QCOMPARE(p.asked[0].kind, tavix::FileQuestion::Kind::Open);
        QCOMPARE(p.asked[0].caption, u"Aufzeichnung öffnen…"_s);
        QCOMPARE(p.asked[0].filter, u"Aufzeichnungen (*.csv)"_s);
        QVERIFY(p.messages.isEmpty());
        QVERIFY(p.shown());
        QCOMPARE(p.shown()->path, file);
        // 120 rows give 120 entries, one each, so nothing was thinned.
        QCOMPARE(p.shown()->rows, 120);
        QCOMPARE(p.shown()->trend.size(), 120);
        QVERIFY(!p.ui->CB_Verlauf->isEnabled());
        QVERIFY(p.ui->BtnLiveVerlauf->isVisible());
        QVERIFY(p.ui->LabelVerlaufAufzeichnung->isVisible());
        // The whole recording, 120 rows ending 119 s after Start.
        QCOMPARE(p.chart()->window(), (tavix::live::TrendWindow{Start, Start + 119000}));
        QCOMPARE(p.ui->LabelVerlaufAufzeichnung->text(), u"nacht.csv"_s);
        tavix::live::ZoneOffsets offsets;
        offsets.note(Start, 7200);
        // The span text built with the +2 h offset of the file's rows is what the tooltip must
        // carry after the native path.
        const QString span = tavix::live::recordingSpanText(Start, Start + 119000, offsets);
        QCOMPARE(p.ui->LabelVerlaufAufzeichnung->toolTip(), QDir::toNativeSeparators(file) + u'\n' + span);
        QVERIFY(p.chart()->hasFocus()); // the keys zoom and pan at once

        // The live trend goes on meanwhile; the chart keeps the recording.
        const qsizetype live = p.form->trend().size();
        QVERIFY(p.measure(232));
        QVERIFY(p.measure(233));
        QCOMPARE(p.form->trend().size(), live + 2);
        QCOMPARE(p.form->trend().last().temperatureRaw, 233);
        QCOMPARE(p.shown()->path, file);
        QCOMPARE(p.chart()->chart().from, Start);

        // The next question starts where the last file was.
        p.open(QString());
        QCOMPARE(p.asked.size(), 2);
        QCOMPARE(p.asked[1].suggestion, p.path(u"anlage"_s));
        QCOMPARE(p.shown()->path, file);

        // Back to live, the span selector keeps the hour chosen before the recording.
        p.ui->BtnLiveVerlauf->click();
        QVERIFY(p.showsLive());
        QCOMPARE(p.ui->CB_Verlauf->currentIndex(), 1);
        QCOMPARE(p.chart()->span(), tavix::live::TrendSpan::OneHour);
        // The newest live value, measured while the recording was shown.
        const tavix::live::TrendChartGeometry g = p.chart()->chart();
        QVERIFY(g.hasData);
        // The column of the newest live point holds the 23,3 °C measured while the recording was
        // shown.
        const QString tip = p.chart()->toolTipAt(QPoint(g.lastConductivity.x(), g.plot.center().y()));
        QVERIFY2(tip.contains(u"Temperatur: 23,3 °C"_s), qPrintable(tip));
        QVERIFY(p.messages.isEmpty());
    }

    void recordingsShown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("capacity");  // entries the chart keeps
        QTest::addColumn<qsizetype>("entries");   // shown; -1: thinned, at most the capacity
        QTest::addColumn<QString>("span");        // the tooltip's second line or its end; empty: the span
        QTest::addColumn<QString>("message");     // the start of what the user is told
        // Rows: a short recording, one with English column names, rows equal to the capacity (not
        // thinned), ten times the capacity (thinned, with a message), and a header with no rows.
        QTest::newRow("a minute") << recordingBytes(steadyRows(60)) << qsizetype(1000) << qsizetype(60) << QString()
                                  << QString();
        QTest::newRow("recorded in English")
            << recordingBytes(steadyRows(60),
                              {u"Time"_s, u"Temperature"_s, u"Resistance uncompensated"_s, u"Cond. uncompensated"_s,
                               u"Cond. compensated"_s, u"Range"_s, u"Cell constant"_s, u"Config CRC"_s,
                               u"Program version"_s})
            << qsizetype(1000) << qsizetype(60) << QString() << QString();
        QTest::newRow("as many rows as the chart keeps")
            << recordingBytes(steadyRows(60)) << qsizetype(60) << qsizetype(60) << QString() << QString();
        QTest::newRow("more: thinned") << recordingBytes(steadyRows(600)) << qsizetype(60) << qsizetype(-1)
                                       << u" · ausgedünnt"_s
                                       << u"Die Aufzeichnung hat 600 Zeilen, der Verlauf fasst 60. Sie wird "
                                          "ausgedünnt gezeigt"_s;
        QTest::newRow("header only") << recordingBytes({}) << qsizetype(1000) << qsizetype(0)
                                     << u"Die Aufzeichnung enthält keine Messwerte."_s << QString();
    }

    void recordingsShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, capacity);
        QFETCH(qsizetype, entries);
        QFETCH(QString, span);
        QFETCH(QString, message);
        Page p;
        QVERIFY(p.start());
        // Set before opening, so this recording is measured against it.
        p.form->recordingViewer().setCapacity(capacity);
        const QString file = p.path(u"aufzeichnung.csv"_s);
        QVERIFY(writeFile(file, bytes));

        p.open(file);
        QVERIFY(p.shown());
        // -1 means thinned: only that it is thinned and holds between one entry and the capacity.
        if (entries >= 0) {
            QCOMPARE(p.shown()->trend.size(), entries);
        } else {
            QVERIFY(p.shown()->thinned);
            QVERIFY(p.shown()->trend.size() > 0 && p.shown()->trend.size() <= capacity);
        }
        QVERIFY(!p.ui->CB_Verlauf->isEnabled());
        QCOMPARE(p.messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(p.messages[0].startsWith(message), qPrintable(p.messages[0]));
        QCOMPARE(p.ui->LabelVerlaufAufzeichnung->text(), u"aufzeichnung.csv"_s);
        const QString spanLine = p.ui->LabelVerlaufAufzeichnung->toolTip().section(u'\n', 1, 1);
        // A value starting " · " is checked as the end of the span line, any other non-empty value
        // exactly, an empty one not at all.
        if (span.startsWith(u" · "_s))
            QVERIFY2(spanLine.endsWith(span), qPrintable(spanLine));
        else if (!span.isEmpty())
            QCOMPARE(spanLine, span);
        // The message also closes the tooltip, so it can be read again later.
        if (!message.isEmpty())
            QVERIFY(p.ui->LabelVerlaufAufzeichnung->toolTip().endsWith(p.messages[0]));
    }

    void nothingShownChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");     // of the file chosen
        QTest::addColumn<qint64>("size");          // made this large, sparse, when not 0
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("reason");       // after the headline and the path; empty: no message
        const QString notRecording = u"Die Datei ist keine Aufzeichnung dieses Programms: Ihre erste Zeile nennt "
                                     "nicht die Spalten einer Aufzeichnung."_s;
        QTest::newRow("cancelled") << QByteArray() << qint64(0) << true << QString();
        // A configuration file, a spreadsheet's CSV and an empty file all fail on the first line,
        // with the same reason.
        QTest::newRow("a configuration file")
            << QByteArray("[Tavix-2xAnalog]\r\nVersion=1\r\nMessbereich=5\r\n") << qint64(0) << false << notRecording;
        QTest::newRow("a spreadsheet's CSV") << QByteArray("Zeit;Temperatur;Leitwert\r\n01.05.2024 14:00;23,5;2500\r\n")
                                             << qint64(0) << false << notRecording;
        QTest::newRow("an empty file") << QByteArray() << qint64(0) << false << notRecording;
        QTest::newRow("a field damaged")
            << withLine(5, 4, rowWithField(1, "2x,5")) << qint64(0) << false
            << u"Zeile 4 ist beschädigt: Das Feld „Temperatur (°C)“ ist unlesbar: „2x,5“"_s;
        QTest::newRow("a row cut short") << withLine(5, 6, "2024-05-01T14:00:04+02:00;23,5;4000") << qint64(0) << false
                                         << u"Zeile 6 ist beschädigt: Sie hat 3 Felder statt 9."_s;
        QTest::newRow("an empty line between rows") << withLine(5, 3, QByteArray()) << qint64(0) << false
                                                    << u"Zeile 3 ist beschädigt: Sie ist leer."_s;
        // One byte over 2^30, so the size limit alone is refused.
        QTest::newRow("larger than 1 GiB") << recordingBytes(steadyRows(5)) << (qint64(1) << 30) + 1 << false
                                           << u"Die Datei ist größer als 1 GB und damit zu groß für den Verlauf."_s;
    }

    // Before the file, the chart shows the live trend, then a recording.
    void nothingShownChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(bool, cancelled);
        QFETCH(QString, reason);
        Page p;
        QVERIFY(p.start());
        const QString file = p.path(u"datei.csv"_s);
        QVERIFY(writeFile(file, bytes));
        if (size > 0) {
            // resize extends the five-row file without writing the rest, so the size check sees
            // more than 1 GiB.
            QFile sparse(file);
            QVERIFY(sparse.resize(size));
        }
        const QString good = p.path(u"gut.csv"_s);
        QVERIFY(writeFile(good, recordingBytes(steadyRows(60))));
        // The message is the headline, the native path and the reason, each on its own line; no
        // reason means no message.
        const QString expected = reason.isEmpty()
            ? QString()
            : u"Die Aufzeichnung konnte nicht geöffnet werden.\n"_s + QDir::toNativeSeparators(file) + u'\n' + reason;

        // First from the live trend: after the failure or cancel it is shown as before.
        p.open(cancelled ? QString() : file);
        QCOMPARE(p.messages, expected.isEmpty() ? QStringList() : QStringList{expected});
        QVERIFY(p.showsLive());

        // Then from a good recording: the same failure leaves that recording, its label and the
        // disabled selector as they were.
        p.open(good);
        QVERIFY(p.shown());
        const QString label = p.ui->LabelVerlaufAufzeichnung->text();
        p.messages.clear();
        p.open(cancelled ? QString() : file);
        QCOMPARE(p.messages, expected.isEmpty() ? QStringList() : QStringList{expected});
        QVERIFY(p.shown());
        QCOMPARE(p.shown()->path, good);
        QVERIFY(!p.ui->CB_Verlauf->isEnabled());
        QVERIFY(p.ui->BtnLiveVerlauf->isVisible());
        QCOMPARE(p.ui->LabelVerlaufAufzeichnung->text(), label);
    }

    void theTextsFollowTheLanguage()
    {
        Page p;
        // The shipped translations go in before start, so the language selector can switch to
        // them.
        QVERIFY(p.f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), u"languages"_s));
        QVERIFY(p.start());
        p.form->recordingViewer().setCapacity(60);
        const QString file = p.path(u"woche.csv"_s);
        QVERIFY(writeFile(file, recordingBytes(steadyRows(600))));
        p.open(file);
        QVERIFY(p.shown());
        // The second line of the label's tooltip, the span and any note that it is thinned.
        const auto spanLine = [&p] { return p.ui->LabelVerlaufAufzeichnung->toolTip().section(u'\n', 1, 1); };
        QVERIFY2(spanLine().endsWith(u" · ausgedünnt"_s), qPrintable(spanLine()));

        // Selector index, button texts, the thinned note and the start of the message for English,
        // French and then German, ending on the texts the test started with.
        const QList<std::tuple<int, QString, QString, QString, QString>> languages{
            {1, u"Open recording…"_s, u"Live trend"_s, u" · thinned out"_s, u"The recording has 600 rows"_s},
            {2, u"Ouvrir un enregistrement…"_s, u"Tendance en direct"_s, u" · allégé"_s, u"L'enregistrement a 600"_s},
            {0, u"Aufzeichnung öffnen…"_s, u"Live-Verlauf"_s, u" · ausgedünnt"_s, u"Die Aufzeichnung hat 600"_s}};
        for (const auto &[index, open, live, thinned, tip] : languages) {
            choose(p.ui->Sprachwahl, index);
            QCOMPARE(p.ui->BtnAufzeichnungOeffnen->text(), open);
            QCOMPARE(p.ui->BtnLiveVerlauf->text(), live);
            QVERIFY2(spanLine().endsWith(thinned), qPrintable(spanLine()));
            const QString toolTip = p.ui->LabelVerlaufAufzeichnung->toolTip();
            // The message follows a blank line in the tooltip.
            QVERIFY2(toolTip.section(u"\n\n"_s, 1).startsWith(tip), qPrintable(toolTip));
            // Still the recording, the selector still disabled.
            QCOMPARE(p.shown()->path, file);
            QVERIFY(!p.ui->CB_Verlauf->isEnabled());
            QVERIFY(p.ui->BtnLiveVerlauf->isVisible());
        }

        // The file question's caption and filter follow the language too; German is chosen again
        // afterwards.
        choose(p.ui->Sprachwahl, 1);
        p.open(QString());
        QCOMPARE(p.asked.last().caption, u"Open recording…"_s);
        QCOMPARE(p.asked.last().filter, u"Recordings (*.csv)"_s);
        choose(p.ui->Sprachwahl, 0);
    }

    void aNarrowPageShortensTheName()
    {
        Page p;
        QVERIFY(p.start());
        const QString name = u"eine-aufzeichnung-mit-einem-sehr-langen-namen-aus-der-klaeranlage-im-herbst.csv"_s;
        QVERIFY(writeFile(p.path(name), recordingBytes(steadyRows(60))));
        p.open(p.path(name));
        QLabel *label = p.ui->LabelVerlaufAufzeichnung;
        // The label has no width until the window is laid out, so the test waits for that before
        // measuring.
        QVERIFY(QTest::qWaitFor([label] { return label->width() > 0; }));
        // The text fits when its advance in the label's font is no wider than the label's
        // contents.
        const auto fits = [label] {
            return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
        };
        QVERIFY(fits());
        // The name is shortened in the middle, keeping its start and its ending.
        QVERIFY2(label->text().startsWith(u"eine-"_s) && label->text().endsWith(u"herbst.csv"_s)
                     && label->text().contains(u'…'),
                 qPrintable(label->text()));
        // With 600 pixels more, the whole name fits, once the new layout has reached the label.
        p.form->resize(p.form->width() + 600, p.form->height());
        QTRY_COMPARE(label->text(), name);
        QVERIFY(fits());
    }
};

// Runs each private slot as a test, each with the rows of its _data function.
QTEST_MAIN(TstRecordingPage)
#include "tst_recordingpage.moc"
