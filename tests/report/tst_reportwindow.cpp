// The configuration report reached through the main window: "Drucken" and
// "Report Setup" with the template of the selected language, the variables
// answered from the controls, the preview (find, zoom, print, PDF) and the
// designer, with the simulated transmitter and scratch program folders.

#include "app/windowfixture.h"
#include "../i18n/formtexts.h"

#include "app/rangetable.h"
#include "app/servicelevel.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/wireformat.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "i18n/poreader.h"
#include "report/frdesigner.h"
#include "report/frpreview.h"
#include "report/frreport.h"
#include "report/pageview.h"
#include "report/reporttemplate.h"
#include "report/reportvariables.h"
#include "report/templatefile.h"
#include "testing/files.h"
#include "ui_frdesigner.h"
#include "ui_frpreview.h"

#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <deque>

using namespace Qt::StringLiterals;
namespace report = tavix::report;

namespace {

// Program name passed to SetDefaultLang; the catalogues of the tests are named after it, as
// "Tavix-2xAnalog.en.po".
const QString Program = u"Tavix-2xAnalog"_s;

// Installs the shipped reports into the fixture's "reports" folder, passing names on to the
// fixture. QVERIFY in a helper only leaves the helper on failure; the calling test goes on and
// fails at its next check.
void installReports(const WindowFixture &f, const QStringList &names = {})
{
    QVERIFY(f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), u"reports"_s, names));
}

void installCatalogues(const WindowFixture &f)
{
    QVERIFY(f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), u"languages"_s));
}

// Gives an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the report's dialogs instead of a user.
struct Answers
{
    // Every message text the report shows, in order; tests clear or count it.
    QStringList messages;
    // An empty queue answers with an empty path, as a cancelled dialog would.
    std::deque<QString> paths;             // answers to the file dialogs, in order
    // Left empty, choosePrinter returns false, as a cancelled print dialog; nothing is printed
    // then.
    QString printerFile;                   // the printer prints into this PDF
    QPageSize::PageSizeId paper = QPageSize::A4;    // as chosen in the print dialog
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Answer given to every save-changes question; saveQuestions counts how often one was asked.
    QMessageBox::StandardButton saveChanges = QMessageBox::Cancel;
    int saveQuestions = 0;

    // Replaces the report's four dialog hooks with lambdas that capture this, so the Answers must
    // stay alive as long as the report may ask.
    void install(TfrReport *report)
    {
        report->showMessage = [this](QWidget *, const QString &text) { messages.append(text); };
        report->askFilePath = [this](QWidget *, TfrReport::FileKind, const QString &, const QString &) {
            if (paths.empty())
                return QString();
            // Taking the front and popping it lets one test answer several dialogs in sequence,
            // for example a PDF save first to a good path, then into a folder that does not exist.
            const QString path = paths.front();
            paths.pop_front();
            return path;
        };
        report->choosePrinter = [this](QWidget *, QPrinter *printer) {
            if (printerFile.isEmpty())
                return false;
            // The printer writes a PDF at printerFile on the chosen paper and orientation, which
            // the tests read back with poppler's tools.
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printerFile);
            printer->setPageSize(QPageSize(paper));
            printer->setPageOrientation(orientation);
            return true;
        };
        // Counted before answering, so a test can tell how many times a save question came.
        report->askSaveChanges = [this](QWidget *, const QString &) {
            ++saveQuestions;
            return saveChanges;
        };
    }
};

// Starts the main window, stops its live polling and then hooks the Answers into the window's
// report component, so every dialog of the report is answered by the test.
TForm1 *startQuiet(WindowFixture &f, Answers &answers)
{
    TForm1 *form = f.start();
    form->StopLivePolling();
    answers.install(form->reportComponent());
    return form;
}

// Opens the designer with "Report Setup", at the service level that shows it.
TfrDesigner *startDesigner(WindowFixture &f, Answers &answers)
{
    // The shipped reports go in first so the designer finds a template, and the service code is
    // written before the window starts.
    installReports(f);
    f.writeSetting(u"intern"_s, tavix::ReportServiceCode);
    TForm1 *form = startQuiet(f, answers);
    // Clicking Report Setup makes the report component show its designer, which is returned.
    f.ui()->BtnReportEdit->click();
    return form->reportComponent()->designer();
}

// The first item of the designer's template that `is` picks; -1 for none.
int findItem(const TfrDesigner *designer, const std::function<bool(const report::ReportItem &)> &is)
{
    // Scans in template order, so among several matching items the lowest index wins.
    const QList<report::ReportItem> &items = designer->reportTemplate().items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (is(items[i]))
            return int(i);
    }
    return -1;
}

// The table of the LED switching points: three columns, every cell filled.
int ledTable(const TfrDesigner *designer)
{
    return findItem(designer, [](const report::ReportItem &item) {
        // value(0) gives an empty default for a table without rows or cells, so such an item is
        // skipped instead of read out of range.
        return item.kind == report::ItemKind::Table && item.rows.value(0).cells.value(0).text == u"Schaltpunkte der LEDs";
    });
}

// The text of a PDF as poppler's pdftotext reads it; ligatures as "ﬁ" are
// read as the letters they join.
QString pdfText(const QString &pdf)
{
    QProcess process;
    // "-layout" keeps columns on their lines and "-" sends the text to standard output.
    process.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-layout"_s, pdf, u"-"_s});
    // A program that is not found fails to start, so waitForFinished returns false and the text is
    // empty, as after 30 s without an end.
    if (!process.waitForFinished(30000))
        return {};
    // NFKC folds ligatures and other compatibility characters, so searches for plain letters
    // match.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The first page of a PDF as a picture, by poppler's pdftoppm.
QImage pdfPage(const QString &pdf, int dotsPerInch)
{
    // With -singlefile pdftoppm renders the first page only and writes stem + ".png" without a
    // page number.
    const QString stem = pdf + u"-page"_s;
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"pdftoppm"_s),
                  {u"-r"_s, QString::number(dotsPerInch), u"-png"_s, u"-singlefile"_s, pdf, stem});
    // A timeout or a non-zero exit gives a null image, which callers check.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage(stem + u".png"_s);
}

// The smallest rectangle around the pixels that `is` picks.
QRect boxOf(const QImage &image, const std::function<bool(QColor)> &is)
{
    // A null QRect united with a one-pixel rectangle gives that rectangle, so the box grows from
    // the first match and stays null without one. Every pixel is visited, about a million at 100
    // dpi on A4.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (is(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Looks up the value the report recorded when it was prepared, not the current controls; a name
// never asked gives "(not asked)", so a failed compare shows the gap in plain text.
QString prepared(const TForm1 *form, const QString &name)
{
    for (const auto &[asked, value] : form->reportComponent()->preparedReport().values) {
        if (asked == name)
            return value;
    }
    return u"(not asked)"_s;
}

// Asks the main window's getter directly, outside any template, as the report would for one name.
QString answerFor(TForm1 *form, const QString &name)
{
    QVariant result;
    form->frReport1GetValue(name, result);
    return result.toString();
}

// One configuration, sent by the device or written in a file: range
// "500µS" with one decimal, ZK 01, linear compensation, 20 °C, and the two
// outputs set the other way round than at start.
constexpr int Range = 8;

tavix::DeviceConfig deviceConfig()
{
    tavix::DeviceConfig c;
    c.rangeIndex = Range;
    c.cellConstant = tavix::CellConstantChoice::ZK01;
    c.cellConstantAdjust = 2.5;
    c.compNatural = false;
    c.compLinear = true;
    c.linearCoefficient = 2.5;
    c.ref20 = true;
    c.ref25 = false;
    c.redFrom = 300.5;
    c.redTo = 450;
    c.greenFrom = 20.5;
    c.greenTo = 250;
    c.analog1Source = 1;
    c.analog1Signal = 1;
    c.analog2Source = 0;
    c.analog2Signal = 0;
    // derived is computed by applyRangeRules for Range and the cell constant, so the block carries
    // the values that go with that range.
    c.derived = tavix::applyRangeRules(Range, c.cellConstant, {}).derived;
    return c;
}

// INI sections as read by "Öffnen", numbers with decimal commas (ZKabw=2,5, rot_von=300,5);
// printsWhatTheScreenShows expects the same printed values from it as from deviceConfig.
const QByteArray ConfigurationFile = "[Prog]\nType=Tavix-2xAnalog\nVersion=1.0.0.8\n\n"
                                     "[Device]\nVersion=1\nZellenkonstante=1\nMessbereich=8\nZKabw=2,5\nTK_Nat=0\n"
                                     "TK_Lin=1\nLinWert=2,5\nRef20=1\nRef25=0\n\n"
                                     "[LED]\nrot_von=300,5\nrot_bis=450\ngruen_von=20,5\ngruen_bis=250\n\n"
                                     "[ANALOG1]\nQuelle=1\nScale=1\n\n[ANALOG2]\nQuelle=0\nScale=0\n";

// Notes every form text the report's windows ask to have translated.
} // namespace

class TstReportWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every test function and data row, so a language chosen in one row
    // does not carry into the next.
    void cleanup()
    {
        // Back to German for the next test.
        tavix::i18n::SetDefaultLang(QString(), {}, Program);
    }

    // ---- Which template -------------------------------------------------

    void templateSelection_data()
    {
        // catalogues: PO files to install; templates: report files; entry: index to pick in
        // Sprachwahl, -1 for none; used: template expected; logLine: protocol line expected.
        QTest::addColumn<QStringList>("catalogues");
        QTest::addColumn<QStringList>("templates");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("logLine");
        const QStringList three{u"led_de.lrf"_s, u"led_en.lrf"_s, u"led_fr.lrf"_s};
        const QStringList deEn{u"Tavix-2xAnalog.de.po"_s, u"Tavix-2xAnalog.en.po"_s};
        QTest::newRow("German") << deEn << three << 0 << u"led_de.lrf"_s << u"SP:de"_s;
        QTest::newRow("English") << deEn << three << 1 << u"led_en.lrf"_s << u"SP:en"_s;
        // English is chosen but only the German template exists: it is used, and the log still
        // names en.
        QTest::newRow("English without its template") << deEn << QStringList{u"led_de.lrf"_s} << 1 << u"led_de.lrf"_s
                                                      << u"SP:en"_s;
        // The code is read without regard to case: "EN" gives led_en.lrf and "SP:en". Only one
        // catalogue is installed, so it is entry 0.
        QTest::newRow("upper-case catalogue name") << QStringList{u"Tavix-2xAnalog.EN.po"_s} << three << 0
                                                   << u"led_en.lrf"_s << u"SP:en"_s;
        // The region is dropped: fr_CA uses led_fr.lrf and logs "SP:fr".
        QTest::newRow("region in the catalogue name") << QStringList{u"Tavix-2xAnalog.fr_CA.po"_s} << three << 0
                                                      << u"led_fr.lrf"_s << u"SP:fr"_s;
        // With no catalogue nothing can be chosen; the German template is used and the log line
        // ends after "SP:".
        QTest::newRow("no entry selected") << QStringList() << three << -1 << u"led_de.lrf"_s << u"SP:"_s;
    }

    // Both buttons take the same template and log the language code.
    void templateSelection()
    {
        QFETCH(QStringList, catalogues);
        QFETCH(QStringList, templates);
        QFETCH(int, entry);
        QFETCH(QString, used);
        QFETCH(QString, logLine);
        WindowFixture f;
        // The logo goes in with the templates, and the messages are expected to stay empty to the
        // end.
        installReports(f, QStringList{u"tavix-logo.png"_s} + templates);
        for (const QString &name : catalogues)
            QVERIFY(writeFile(f.dir.filePath(u"languages/"_s + name), "msgid \"\"\nmsgstr \"\"\n"));
        f.writeSetting(u"intern"_s, tavix::ReportServiceCode);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        // Rows with entry -1 leave the box as it started, which the next check expects at -1.
        if (entry >= 0)
            choose(f.ui()->Sprachwahl, entry);
        QCOMPARE(f.ui()->Sprachwahl->currentIndex(), entry);
        // Built with QDir, with forward slashes, and compared with the report's fileName as it
        // stands.
        const QString expected = QDir(f.dir.filePath(u"reports"_s)).filePath(used);

        f.ui()->BtnDrucken->click();
        QCOMPARE(form->protocolLines().last(), logLine);
        QCOMPARE(form->reportComponent()->fileName(), expected);
        QVERIFY(form->reportComponent()->preview()->isVisible());

        f.ui()->BtnReportEdit->click();
        // Drucken and Report Setup each add one line, so the last two are both logLine.
        QCOMPARE(form->protocolLines().mid(form->protocolLines().size() - 2), (QStringList{logLine, logLine}));
        QVERIFY(form->reportComponent()->designer()->isVisible());
        QCOMPARE(form->reportComponent()->designer()->fileName(), expected);
        QVERIFY(answers.messages.isEmpty());
    }

    // A template that cannot be loaded is reported; nothing opens and the
    // main window goes on working.
    void unloadableTemplate_data()
    {
        QTest::addColumn<QByteArray>("german");     // empty: no German template either
        QTest::addColumn<QByteArray>("reasonKey");  // the message that says why
        // Neither template nor reason: only the first lines of the message are checked.
        QTest::newRow("no template at all") << QByteArray() << QByteArray();
        // A file cut off inside a tag.
        QTest::newRow("damaged") << QByteArray("<tavix-report version=\"1\">\n<text x=\"1\"")
                                 << QByteArray("unit1.rsvorlagebeschaedigt");
        QTest::newRow("another program's") << QByteArray("<?xml version=\"1.0\"?><Report/>")
                                           << QByteArray("unit1.rsvorlagefremd");
        // The explicit length 6 keeps the bytes after the embedded NUL; without it the array would
        // end after "LRF".
        QTest::newRow("binary") << QByteArray("LRF\0\x01\x02", 6) << QByteArray("unit1.rskeintextdatei");
    }

    void unloadableTemplate()
    {
        QFETCH(QByteArray, german);
        QFETCH(QByteArray, reasonKey);
        WindowFixture f;
        installCatalogues(f);
        if (!german.isEmpty())
            QVERIFY(writeFile(f.dir.filePath(u"reports/led_de.lrf"_s), german));
        f.writeSetting(u"intern"_s, tavix::ReportServiceCode);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        // With English chosen and no led_en.lrf the German path is the one tried, so it is the
        // path in the message.
        choose(f.ui()->Sprachwahl, 1); // English, which has no template here
        const QString path = QDir::toNativeSeparators(f.dir.filePath(u"reports/led_de.lrf"_s));

        // The casts give the braced list one element type; both buttons must fail the same way.
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(f.ui()->BtnDrucken),
                                        static_cast<QAbstractButton *>(f.ui()->BtnReportEdit)}) {
            // Cleared at the start of each round, so each click is checked for exactly one
            // message.
            answers.messages.clear();
            button->click();
            QCOMPARE(answers.messages.size(), 1);
            const QString message = answers.messages.first();
            // The message is in the language shown.
            QVERIFY2(message.startsWith(u"The report template could not be loaded.\n"_s + path + u'\n'),
                     qPrintable(message));
            // section(u'%', 0, 0) keeps the reason's text up to its first placeholder, so the
            // check holds whatever is filled in there.
            if (!reasonKey.isEmpty())
                QVERIFY2(message.contains(tavix::i18n::rs(reasonKey.constData()).section(u'%', 0, 0)),
                         qPrintable(message));
            QCOMPARE(form->protocolLines().last(), u"SP:en"_s);
            // A window never created counts like a hidden one.
            QVERIFY(!form->reportComponent()->preview() || !form->reportComponent()->preview()->isVisible());
            QVERIFY(!form->reportComponent()->designer() || !form->reportComponent()->designer()->isVisible());
        }

        // Still usable: with a sound template the same click prints.
        installReports(f, {u"led_en.lrf"_s, u"tavix-logo.png"_s});
        // Only this round's message remains, the one from Report Setup; the successful print adds
        // none.
        f.ui()->BtnDrucken->click();
        QVERIFY(form->reportComponent()->preview()->isVisible());
        QCOMPARE(answers.messages.size(), 1);
    }

    // ---- Variables, through the controls --------------------------------

    void variables_data()
    {
        // step names one action on the main window before the variable is asked: "range N",
        // "adjust -1.5", "natural", "linear", "ref 20", "english", "output 2 4-20", "save" or
        // "save, read".
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // After start no file is loaded, so Caption and Filename are empty.
        QTest::newRow("Caption empty after start") << u""_s << u"Caption"_s << u""_s;
        QTest::newRow("Filename empty after start") << u""_s << u"Filename"_s << u""_s;
        QTest::newRow("Gereat") << u""_s << u"Gereat"_s << u"Tavix-2x Analog"_s;
        // The window's getter keeps the case rule of variableValue: lower case is unknown.
        QTest::newRow("gereat in lower case") << u""_s << u"gereat"_s << u"Var n/f:\"gereat\""_s;
        QTest::newRow("Version") << u""_s << u"Version"_s << u"1.0.0.8"_s;
        QTest::newRow("MBAW") << u""_s << u"MBAW"_s << u"0..5000µS"_s;
        // Range index 0 is 200mS; the LED values then print with one decimal, "199,0mS".
        QTest::newRow("MBAW 200mS") << u"range 0"_s << u"MBAW"_s << u"0..200mS"_s;
        QTest::newRow("ZK 1") << u""_s << u"ZK"_s << u"1"_s;
        // Range 11 brings ZK 001 with it.
        QTest::newRow("ZK 001 in 50µS") << u"range 11"_s << u"ZK"_s << u"001"_s;
        QTest::newRow("ZK Abgl") << u"adjust -1.5"_s << u"ZK Abgl"_s << u"-1,5%"_s;
        QTest::newRow("TkNatLin natural") << u"natural"_s << u"TkNatLin"_s << u"Nat"_s;
        QTest::newRow("TkNatLin linear 3") << u"linear"_s << u"TkNatLin"_s << u"Lin 3,0%"_s;
        // The window starts at 25 °C; clicking RB_RT_20 gives 20°.
        QTest::newRow("RefTemp 25") << u""_s << u"RefTemp"_s << u"25°"_s;
        QTest::newRow("RefTemp 20") << u"ref 20"_s << u"RefTemp"_s << u"20°"_s;
        // Red 2000..5000, green 0..3000: the LED variables are crossed.
        QTest::newRow("LED_gruen_min") << u""_s << u"LED_gruen_min"_s << u"2000µS"_s;
        QTest::newRow("LED_gruen_max") << u""_s << u"LED_gruen_max"_s << u"5000µS"_s;
        QTest::newRow("LED_rot_min") << u""_s << u"LED_rot_min"_s << u"0µS"_s;
        QTest::newRow("LED_rot_max") << u""_s << u"LED_rot_max"_s << u"3000µS"_s;
        QTest::newRow("LED with decimals in 200mS") << u"range 0"_s << u"LED_gruen_min"_s << u"199,0mS"_s;
        QTest::newRow("ANALQuelle") << u""_s << u"ANALQuelle"_s << u"LF"_s;
        QTest::newRow("ANALSignal") << u""_s << u"ANALSignal"_s << u"0..20mA"_s;
        QTest::newRow("ANALQuelle2") << u""_s << u"ANALQuelle2"_s << u"Temperatur"_s;
        // Source names follow the language shown: English gives "Temperature" and "Conductivity".
        QTest::newRow("ANALQuelle2 in English") << u"english"_s << u"ANALQuelle2"_s << u"Temperature"_s;
        QTest::newRow("ANALQuelle in English") << u"english"_s << u"ANALQuelle"_s << u"Conductivity"_s;
        QTest::newRow("ANALSignal2 4..20mA") << u"output 2 4-20"_s << u"ANALSignal2"_s << u"4..20mA"_s;
        // "(saved file)" is replaced with the native saved path before comparing.
        QTest::newRow("Caption after Speichern unter") << u"save"_s << u"Caption"_s << u"(saved file)"_s;
        // Reading from the transmitter after a save empties Caption again.
        QTest::newRow("Caption empty after Lesen") << u"save, read"_s << u"Caption"_s << u""_s;
    }

    void variables()
    {
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QString, value);
        WindowFixture f;
        installCatalogues(f);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        Ui::TForm1 *ui = f.ui();
        const QString saved = f.dir.filePath(u"anlage.qob"_s);
        // mid(6) drops "range " (six characters), leaving the index, e.g. "11".
        if (step.startsWith(u"range "_s))
            choose(ui->CB_Messbereich, step.mid(6).toInt());
        else if (step == u"adjust -1.5")
            ui->FSE_ZK->setValue(-1.5);
        else if (step == u"natural")
            ui->RB_TK_NAT->click();
        else if (step == u"linear")
            ui->RB_TK_LIN->click();
        else if (step == u"ref 20")
            ui->RB_RT_20->click();
        else if (step == u"english")
            choose(ui->Sprachwahl, 1);
        else if (step == u"output 2 4-20")
            choose(ui->CB_Analog2Out, 1);
        // Both "save" rows save first; setPrompts makes the window's file question answer with the
        // scratch path.
        if (step.startsWith(u"save"_s)) {
            form->setPrompts({.askFilePath = [saved](const TForm1::FileQuestion &) { return saved; }});
            ui->Speichernunter1->trigger();
            value.replace(u"(saved file)"_s, QDir::toNativeSeparators(saved));
        }
        // Only "save, read" ends with "read": the simulated transmitter is plugged in, and the
        // read counts as done once form2 is hidden again.
        if (step.endsWith(u"read"_s)) {
            f.device.plugIn();
            QTRY_VERIFY_WITH_TIMEOUT(form->easyHID()->IsConnected(), 5000);
            ui->BtnLesen->click();
            QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);
        }
        // Compared after all steps, through the window's own getter.
        QCOMPARE(answerFor(form, name), value);
    }

    // "Drucken" confirms a value being typed, asks each variable of the
    // template once, and the preview keeps the values of that moment.
    void printAsksEachVariableOnce()
    {
        WindowFixture f;
        installReports(f);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        Ui::TForm1 *ui = f.ui();
        QStringList asked;
        // Keeps the window's getter and wraps it, so each name is recorded and still answered as
        // before.
        const auto answer = form->reportComponent()->OnGetValue;
        form->reportComponent()->OnGetValue = [&asked, answer](const QString &name, QVariant &value) {
            asked.append(name);
            answer(name, value);
        };
        // Shown and active so keyboard focus and the typed keys reach the spin box.
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        ui->FloatSpinEdit_g_max->setFocus();
        ui->FloatSpinEdit_g_max->selectAll();
        // 7000 lies above the 5000 µS range and is still being typed; Drucken must commit it
        // first.
        QTest::keyClicks(ui->FloatSpinEdit_g_max, u"7000"_s); // above the range, no Enter
        ui->BtnDrucken->click();

        // The template is loaded again from the installed file; asked must equal its variables
        // exactly, so a name asked twice or in another order fails.
        const report::LoadResult shipped = report::loadTemplate(f.dir.filePath(u"reports/led_de.lrf"_s));
        QCOMPARE(asked, report::variablesUsed(shipped.report));
        // The green maximum is printed under the crossed name LED_rot_max, and the edit now shows
        // the clamped 5000 too.
        QCOMPARE(prepared(form, u"LED_rot_max"_s), u"5000µS"_s); // clamped as Enter would
        QCOMPARE(ui->FloatSpinEdit_g_max->text(), u"5000"_s);
        TfrPreview *preview = form->reportComponent()->preview();
        QVERIFY(preview->isVisible());
        // The preview shows exactly the page the report prepared.
        QCOMPARE(preview->page(), form->reportComponent()->preparedReport().page);

        // A change after printing does not reach the open preview.
        ui->FloatSpinEdit_g_max->setValue(1000);
        // Changing a control prepares nothing and asks nothing; the preview keeps the earlier
        // page.
        QCOMPARE(preview->page(), form->reportComponent()->preparedReport().page);
        QVERIFY(report::findText(preview->page(), u"1000µS"_s).isEmpty());
        QCOMPARE(asked, report::variablesUsed(shipped.report)); // nothing asked again

        // The next "Drucken" shows the values of then in the same preview.
        ui->BtnDrucken->click();
        // The same preview window is reused and refreshed.
        QCOMPARE(form->reportComponent()->preview(), preview);
        QCOMPARE(prepared(form, u"LED_rot_max"_s), u"1000µS"_s);
        QCOMPARE(preview->page(), form->reportComponent()->preparedReport().page);
        QVERIFY(!report::findText(preview->page(), u"1000µS"_s).isEmpty());
    }

    // The report of a configuration read from the device, or opened from a
    // file, prints what the screen shows.
    void printsWhatTheScreenShows_data()
    {
        // fromFile picks where the configuration comes from: a file opened through "Öffnen", or a
        // block read from the simulated transmitter.
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("read from the transmitter") << false;
        QTest::newRow("opened from a file") << true;
    }

    void printsWhatTheScreenShows()
    {
        QFETCH(bool, fromFile);
        WindowFixture f;
        installReports(f);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        Ui::TForm1 *ui = f.ui();
        const QString file = f.dir.filePath(u"anlage7.qob"_s);
        if (fromFile) {
            // setPrompts answers the open dialog with the file just written.
            QVERIFY(writeFile(file, ConfigurationFile));
            form->setPrompts({.askFilePath = [file](const TForm1::FileQuestion &) { return file; }});
            ui->ffnen1->trigger();
        } else {
            // The simulated transmitter stores the wire block built from deviceConfig and hands it
            // over on "Lesen".
            f.device.setStoredBlock(tavix::wire::configBlockFrom(deviceConfig()));
            f.device.plugIn();
            QTRY_VERIFY_WITH_TIMEOUT(form->easyHID()->IsConnected(), 5000);
            ui->BtnLesen->click();
            QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);
        }
        // Both ways must reach range 8 before printing.
        QCOMPARE(ui->CB_Messbereich->currentIndex(), Range);
        ui->BtnDrucken->click();

        // Read from the transmitter there is no file, so the status panel, Caption and Filename
        // are all empty.
        const QString shownFile = fromFile ? QDir::toNativeSeparators(file) : QString();
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::File)->text(), shownFile);
        // The outputs are swapped against the start: ANALQuelle (output 1) is temperature with
        // 4..20mA, ANALQuelle2 conductivity with 0..20mA.
        const QList<std::pair<QString, QString>> expected{
            {u"Gereat"_s, u"Tavix-2x Analog"_s}, {u"Caption"_s, shownFile}, {u"Filename"_s, shownFile},
            {u"Version"_s, u"1.0.0.8"_s}, {u"MBAW"_s, u"0..500µS"_s}, {u"ZK"_s, u"01"_s}, {u"ZK Abgl"_s, u"2,5%"_s},
            {u"TkNatLin"_s, u"Lin 2,5%"_s}, {u"RefTemp"_s, u"20°"_s},
            {u"LED_gruen_min"_s, u"300,5µS"_s}, {u"LED_gruen_max"_s, u"450,0µS"_s},
            {u"LED_rot_min"_s, u"20,5µS"_s}, {u"LED_rot_max"_s, u"250,0µS"_s},
            {u"ANALQuelle"_s, u"Temperatur"_s}, {u"ANALSignal"_s, u"4..20mA"_s},
            {u"ANALQuelle2"_s, u"LF"_s}, {u"ANALSignal2"_s, u"0..20mA"_s}};
        for (const auto &[name, text] : expected)
            QCOMPARE(prepared(form, name), text);
        // As the edits show them.
        QCOMPARE(prepared(form, u"LED_gruen_min"_s), ui->FloatSpinEdit_r_min->text() + u"µS"_s);
        // Compared with the widgets' own text, so the print shows what the screen shows, crossed
        // names included.
        QCOMPARE(prepared(form, u"LED_rot_max"_s), ui->FloatSpinEdit_g_max->text() + u"µS"_s);
        QCOMPARE(prepared(form, u"ANALQuelle"_s), ui->CB_analog1_quelle->currentText());
        QCOMPARE(prepared(form, u"ANALSignal2"_s), ui->CB_Analog2Out->currentText());
    }

    // ---- Preview --------------------------------------------------------

    void previewFindsZoomsPrintsAndSaves()
    {
        WindowFixture f;
        installReports(f);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        f.ui()->BtnDrucken->click();
        TfrPreview *preview = form->reportComponent()->preview();
        Ui::TfrPreview *ui = preview->form();
        QVERIFY(preview->isVisible());

        // Find: each match in turn, then round again.
        ui->FindEdit->setText(u"µs"_s);
        // FindEdit holds "µs" while the matches are counted for "µS": the preview's search ignores
        // case.
        const QList<report::TextMatch> matches = report::findText(preview->page(), u"µS"_s);
        // At least five matches so the cycle below goes round more than once.
        QVERIFY(matches.size() >= 5);
        QTest::keyClick(ui->FindEdit, Qt::Key_Return);
        QCOMPARE(ui->FindStatus->text(), u"1/%1"_s.arg(matches.size()));
        QCOMPARE(preview->pageView()->highlight(), report::matchBounds(preview->page(), matches[0]));
        ui->BtnFindNext->click();
        QCOMPARE(preview->pageView()->highlight(), report::matchBounds(preview->page(), matches[1]));
        // After matches[1], N-1 more clicks land on (1 + N-1) mod N = 0; with N = 5 the four
        // clicks show matches 2, 3, 4 and then 0.
        for (qsizetype i = 2; i <= matches.size(); ++i)
            ui->BtnFindNext->click();
        QCOMPARE(preview->pageView()->highlight(), report::matchBounds(preview->page(), matches[0]));
        // A word not on the page clears the highlight and reports "Nicht gefunden".
        ui->FindEdit->setText(u"Blau"_s);
        ui->BtnFindNext->click();
        QCOMPARE(ui->FindStatus->text(), u"Nicht gefunden"_s);
        QVERIFY(preview->pageView()->highlight().isEmpty());

        // Zoom.
        ui->ZoomBox->setCurrentText(u"100 %"_s);
        // Width at 100 % as the base for doubling.
        const int width100 = preview->pageView()->width();
        ui->ZoomBox->setCurrentText(u"200 %"_s);
        QCOMPARE(preview->pageView()->zoom(), 2.0);
        // The page doubles; the bound allows 2 * Margin plus 2 pixels of rounding, the difference
        // 2 * w100 - w200 that a margin of Margin on each side, not zoomed, would leave.
        QVERIFY(qAbs(preview->pageView()->width() - 2 * width100) <= 2 * ReportPageView::Margin + 2);
        // Entry 0 fits the page to the viewport's width.
        ui->ZoomBox->setCurrentIndex(0); // page width
        QVERIFY(preview->pageView()->width() <= ui->PageScroll->viewport()->width());

        // Print, here into a PDF file; cancelled, nothing is printed.
        ui->BtnPrint->click();
        // The click just before ran with an empty printerFile, so choosePrinter refused and
        // nothing was written.
        answers.printerFile = f.dir.filePath(u"gedruckt.pdf"_s);
        QVERIFY(!QFile::exists(answers.printerFile));
        ui->BtnPrint->click();
        QVERIFY(readFile(answers.printerFile).startsWith("%PDF-"));

        // PDF: the extension is added; a failed save says so and keeps nothing half.
        answers.paths = {f.dir.filePath(u"bericht"_s), f.dir.filePath(u"fehlt/bericht.pdf"_s)};
        // "bericht" has no extension; the report adds ".pdf".
        ui->BtnPdf->click();
        const QByteArray pdf = readFile(f.dir.filePath(u"bericht.pdf"_s));
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(answers.messages.isEmpty());
        // Folder "fehlt" does not exist, so the save fails with one message and no file is left
        // behind.
        ui->BtnPdf->click();
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages[0].startsWith(u"Die PDF-Datei konnte nicht gespeichert werden.\n"_s));
        QVERIFY(!QFile::exists(f.dir.filePath(u"fehlt/bericht.pdf"_s)));

        // The PDF holds the values as text, when poppler's pdftotext is there to read it.
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        // Skipped without pdftotext, unlike the two tests below, which fail when the poppler tools
        // are missing.
        if (!pdftotext.isEmpty()) {
            QProcess process;
            process.start(pdftotext, {u"-layout"_s, f.dir.filePath(u"bericht.pdf"_s), u"-"_s});
            QVERIFY(process.waitForFinished(30000));
            // Ligatures as "ﬁ" are read as the letters they join.
            const QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
            // Values of the window at start: "Nat" for natural compensation and the crossed LED
            // values 2000µS and 3000µS.
            for (const QString &expected : {u"Konfigurationsbericht"_s, u"0..5000µS"_s, u"LED rot"_s, u"Nat"_s,
                                            u"2000µS"_s, u"3000µS"_s})
                QVERIFY2(text.contains(expected.normalized(QString::NormalizationForm_KC)), qPrintable(expected + u"\n"_s + text));
        }

        // Close hides the preview.
        ui->BtnClose->click();
        QVERIFY(!preview->isVisible());
    }

    void printedPageFitsThePaper_data()
    {
        // Paper and orientation reach the print hook through Answers.
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("A4") << QPageSize::A4 << QPageLayout::Portrait;
        QTest::newRow("Letter") << QPageSize::Letter << QPageLayout::Portrait;
        QTest::newRow("A4 landscape") << QPageSize::A4 << QPageLayout::Landscape;
    }

    // "Drucken…" on the paper chosen in the print dialog: A4 portrait 1:1
    // from the sheet's corner; other paper gets the whole page, smaller and
    // centred. Text keeps its size in points.
    void printedPageFitsThePaper()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        #ifdef Q_OS_WIN
        QSKIP("poppler runs on the Linux side: report_pdf_under_wine reads the Windows program's PDFs");
#endif
        // A missing pdftoppm fails the test instead of skipping it.
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty(), "pdftoppm (poppler-utils) reads the print");
        WindowFixture f;
        // A page to measure: a green sheet, a red band at its foot and
        // capitals of 36 pt, about 9 mm high.
        QVERIFY(writeFile(f.dir.filePath(u"reports/led_de.lrf"_s),
                          "<tavix-report version=\"1\">\n"
                          "<rect x=\"0\" y=\"0\" width=\"210\" height=\"297\" fill=\"#80ff80\" border=\"none\"/>\n"
                          "<rect x=\"0\" y=\"287\" width=\"210\" height=\"10\" fill=\"#ff0000\" border=\"none\"/>\n"
                          "<text x=\"20\" y=\"20\" width=\"100\" height=\"30\" size=\"36\">HHHH</text>\n"
                          "</tavix-report>\n"));
        // The template written above replaces the shipped one: a green sheet of 210 x 297 mm, a 10
        // mm red band at its foot and large dark capitals.
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        answers.printerFile = f.dir.filePath(u"gedruckt.pdf"_s);
        answers.paper = paper;
        answers.orientation = orientation;
        f.ui()->BtnDrucken->click();
        // Printing from the preview goes through choosePrinter, which writes the PDF with the
        // paper and orientation set here.
        form->reportComponent()->preview()->form()->BtnPrint->click();
        QVERIFY(answers.messages.isEmpty());

        // At 100 dpi one millimetre is 100 / 25.4 = 3.94 pixels, so A4 portrait renders about 827
        // x 1169 pixels.
        constexpr int Dpi = 100;
        constexpr double PerMm = Dpi / 25.4;
        const QImage sheet = pdfPage(answers.printerFile, Dpi);
        QVERIFY(!sheet.isNull());
        // Paper sizes are given portrait; landscape swaps width and height.
        QSizeF paperMm = QPageSize(paper).size(QPageSize::Millimeter);
        if (orientation == QPageLayout::Landscape)
            paperMm.transpose();
        QVERIFY(qAbs(sheet.width() - paperMm.width() * PerMm) <= 2);
        QVERIFY(qAbs(sheet.height() - paperMm.height() * PerMm) <= 2);

        // The page shrinks only where the paper is smaller: Letter (215.9 x 279.4 mm) gives min(1,
        // 1.028, 0.941) = 0.941, A4 landscape (297 x 210) gives min(1, 1.414, 0.707) = 0.707, A4
        // portrait stays 1.
        const double scale = std::min({1.0, paperMm.width() / 210, paperMm.height() / 297});
        // Lightness below 245 picks everything printed: the green sheet lies near 191 and the red
        // band at 128, so the box is the page's outline.
        const QRect page = boxOf(sheet, [](QColor c) { return c.lightness() < 245; });
        const auto where = [&] {
            return u"page %1,%2 %3x%4 on a sheet of %5x%6"_s.arg(page.x()).arg(page.y()).arg(page.width())
                .arg(page.height()).arg(sheet.width()).arg(sheet.height());
        };
        // Within 3 pixels of the scaled page: for A4 landscape 210 * 0.707 * 3.94 ≈ 585 pixels
        // wide on a sheet of about 1169.
        QVERIFY2(qAbs(page.width() - 210 * scale * PerMm) <= 3, qPrintable(where()));
        QVERIFY2(qAbs(page.height() - 297 * scale * PerMm) <= 3, qPrintable(where()));
        // right() and bottom() are inclusive, so width - 1 - right() is the gap on the right;
        // equal gaps on opposite sides mean centred, and for A4 portrait both are zero.
        QVERIFY2(qAbs(page.left() - (sheet.width() - 1 - page.right())) <= 3, qPrintable(where()));
        QVERIFY2(qAbs(page.top() - (sheet.height() - 1 - page.bottom())) <= 3, qPrintable(where()));
        // Three pixels above the page's bottom, in the middle, lies the red band: red high, green
        // low.
        const QColor foot = sheet.pixelColor(page.center().x(), page.bottom() - 3);
        QVERIFY2(foot.red() > 200 && foot.green() < 100, qPrintable(foot.name()));

        // Below 80 only the dark capitals count; the green and red areas are much lighter.
        const QRect capitals = boxOf(sheet, [](QColor c) { return c.lightness() < 80; });
        // Dividing by scale measures the letters on the unscaled page, so the 36 pt capitals must
        // stay 7.5 to 10.5 mm whatever the paper.
        const double capitalsMm = capitals.height() / PerMm / scale;
        QVERIFY2(capitalsMm > 7.5 && capitalsMm < 10.5, qPrintable(u"capitals %1 mm high"_s.arg(capitalsMm)));
    }

    // A long path prints with its file name whole, in the heading and in
    // the table: two files of one folder can be told apart on paper.
    void printedPathKeepsItsFileName()
    {
        #ifdef Q_OS_WIN
        QSKIP("poppler runs on the Linux side: report_pdf_under_wine reads the Windows program's PDFs");
#endif
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(), "pdftotext (poppler-utils) reads the PDF");
        WindowFixture f;
        installReports(f);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        // A deep folder with blanks, long enough that the whole path cannot fit one printed line.
        const QString folder =
            f.dir.filePath(u"Users/Techniker/Documents/Anlagen/Werk Nord/Halle 3/Becken 12/Konfigurationen 2026"_s);
        QVERIFY(QDir().mkpath(folder));
        // Two names that differ in one digit, in the same folder.
        for (const QString &name : {u"anlage3_zulauf_links.qob"_s, u"anlage4_zulauf_links.qob"_s}) {
            const QString saved = folder + u'/' + name;
            // Each round saves under its name first, so Caption and Filename carry this path when
            // printing.
            form->setPrompts({.askFilePath = [saved](const TForm1::FileQuestion &) { return saved; }});
            f.ui()->Speichernunter1->trigger();
            f.ui()->BtnDrucken->click();
            const QString pdf = f.dir.filePath(u"bericht.pdf"_s);
            // The same PDF path is answered each round and overwritten.
            answers.paths = {pdf};
            form->reportComponent()->preview()->form()->BtnPdf->click();
            QVERIFY(answers.messages.isEmpty());
            const QString text = pdfText(pdf);
            // Exactly twice: once in the heading and once in the table.
            QVERIFY2(text.count(name) == 2, qPrintable(name + u" not twice in\n"_s + text));
        }
    }

    // ---- Designer -------------------------------------------------------

    // Select, move, edit, insert a variable, add and delete, save: the next
    // "Drucken" prints the saved template.
    void designerEditsAndTheNextPrintUsesIt()
    {
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        TForm1 *form = f.form1();
        QVERIFY(designer->isVisible());
        Ui::TfrDesigner *ui = designer->form();
        DesignCanvas *canvas = designer->canvas();
        // Item count before the edits; added items are compared against it.
        const int count = int(designer->reportTemplate().items.size());

        // The title "[Gereat]" lies on the heading's band; a click takes the upper.
        const auto widgetPoint = [canvas](double x, double y) {
            return canvas->toWidget(QRectF(x, y, 0, 0)).topLeft().toPoint();
        };
        QTest::mouseClick(canvas, Qt::LeftButton, {}, widgetPoint(60, 12));
        // Heading band and title overlap here; the selection must be the title, checked by its
        // text.
        const int title = designer->selectedItem();
        QVERIFY(title >= 0);
        QCOMPARE(designer->reportTemplate().items[title].text, u"[Gereat]"_s);
        const double x = designer->reportTemplate().items[title].x;

        // Dragged 10 mm to the right, then one step further with the arrow key.
        QMouseEvent press(QEvent::MouseButtonPress, widgetPoint(60, 12), canvas->mapToGlobal(widgetPoint(60, 12)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &press);
        QMouseEvent move(QEvent::MouseMove, widgetPoint(70, 12), canvas->mapToGlobal(widgetPoint(70, 12)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, widgetPoint(70, 12), canvas->mapToGlobal(widgetPoint(70, 12)),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(canvas, &release);
        // The arrow key moves the selection by one DesignCanvas::Snap; the print below expects x +
        // 10.5 in all, so one Snap is 0.5 mm there.
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(designer->reportTemplate().items[title].x, x + 10 + DesignCanvas::Snap);
        QCOMPARE(ui->SpinX->value(), x + 10 + DesignCanvas::Snap);
        QVERIFY(designer->isModified());

        // Text, font size and a variable from the list.
        ui->TextEdit->setPlainText(u"Bericht [Gereat] "_s);
        // The cursor goes to the end so the variable is inserted after the trailing blank.
        ui->TextEdit->moveCursor(QTextCursor::End);
        ui->SpinFontSize->setValue(16);
        ui->VariableList->setCurrentItem(ui->VariableList->findItems(u"Version"_s, Qt::MatchExactly).value(0));
        ui->BtnInsertVariable->click();
        QCOMPARE(designer->reportTemplate().items[title].text, u"Bericht [Gereat] [Version]"_s);
        QCOMPARE(designer->reportTemplate().items[title].fontSize, 16.0);

        // Added and deleted again; a variable with nothing selected becomes a new text.
        ui->BtnAddRect->click();
        // A new rectangle is appended and selected; Delete removes the selected item, so the count
        // returns.
        QCOMPARE(designer->reportTemplate().items.size(), count + 1);
        QCOMPARE(designer->reportTemplate().items.last().kind, report::ItemKind::Rect);
        ui->BtnDelete->click();
        QCOMPARE(designer->reportTemplate().items.size(), count);
        // With nothing selected, inserting a variable adds a text item at the end and selects it,
        // at index count.
        designer->selectItem(-1);
        ui->VariableList->setCurrentItem(ui->VariableList->findItems(u"ZK Abgl"_s, Qt::MatchExactly).value(0));
        ui->BtnInsertVariable->click();
        QCOMPARE(designer->reportTemplate().items.last().text, u"[ZK Abgl]"_s);
        QCOMPARE(designer->selectedItem(), count);

        // A table cell takes the variable too.
        int table = -1;
        // Stops at the first table among the template's original items; the ternary keeps -1 until
        // one is found.
        for (int i = 0; i < count && table < 0; ++i)
            table = designer->reportTemplate().items[i].kind == report::ItemKind::Table ? i : -1;
        designer->selectItem(table);
        // Row 2, column 1 of that table; the variable is appended to the cell's text.
        ui->TableCells->setCurrentCell(2, 1);
        ui->VariableList->setCurrentItem(ui->VariableList->findItems(u"RefTemp"_s, Qt::MatchExactly).value(0));
        ui->BtnInsertVariable->click();
        const QString cell = designer->reportTemplate().items[table].rows[2].cells[1].text;
        QVERIFY2(cell.endsWith(u"[RefTemp]"_s), qPrintable(cell));

        // Saving writes the designer's file, reports/led_de.lrf, and clears the modified flag;
        // reading it back must give the same items.
        ui->BtnSave->click();
        QVERIFY(!designer->isModified());
        QVERIFY(answers.messages.isEmpty());
        const report::LoadResult saved = report::loadTemplate(f.dir.filePath(u"reports/led_de.lrf"_s));
        QVERIFY(saved.ok());
        QCOMPARE(saved.report.items, designer->reportTemplate().items);

        f.ui()->BtnDrucken->click();
        const report::ReportTemplate &page = form->reportComponent()->preparedReport().page;
        // Printing fills the variables: "[Gereat]" and "[Version]" become the device name and the
        // version.
        QCOMPARE(page.items[title].text, u"Bericht Tavix-2x Analog 1.0.0.8"_s);
        QCOMPARE(page.items[title].x, x + 10.5);
        // The added "[ZK Abgl]" prints the window's start value, "0%".
        QCOMPARE(page.items.last().text, u"0%"_s);
    }

    // Column widths as typed: the decimal comma as in every other field, and
    // a list the table cannot take is refused where it is typed.
    void designerColumnWidths_data()
    {
        // typed: text entered in the column edit; columns: widths expected after it, empty when
        // refused; shown: what the edit shows afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("columns"); // empty: refused
        QTest::addColumn<QString>("shown");
        const QList<double> none;
        // In "40,5, 30, 50" the comma before a digit is a decimal comma and the comma before a
        // blank separates; the edit shows the widths again with "; " and decimal commas.
        QTest::newRow("decimal comma") << u"40,5, 30, 50"_s << QList<double>{40.5, 30, 50} << u"40,5; 30; 50"_s;
        QTest::newRow("semicolons") << u"60;50,25 ; 50"_s << QList<double>{60, 50.25, 50} << u"60; 50,25; 50"_s;
        QTest::newRow("full stop") << u"60.5, 50, 50"_s << QList<double>{60.5, 50, 50} << u"60,5; 50; 50"_s;
        // A fourth column may be added: 74 + 50 + 40 + 10 = 174 still fits.
        QTest::newRow("a fourth, empty column") << u"74, 50, 40, 10"_s << QList<double>{74, 50, 40, 10}
                                                << u"74; 50; 40; 10"_s;
        // 300 mm is wider than the page; refused rows leave the edit showing the old "74; 50; 50".
        QTest::newRow("wider than the page") << u"100, 100, 100"_s << none << u"74; 50; 50"_s;
        QTest::newRow("not a number") << u"74, fünfzig, 50"_s << none << u"74; 50; 50"_s;
        QTest::newRow("no width") << u"74, 0, 50"_s << none << u"74; 50; 50"_s;
        QTest::newRow("would drop a column with text") << u"74,50"_s << none << u"74; 50; 50"_s;
    }

    void designerColumnWidths()
    {
        QFETCH(QString, typed);
        QFETCH(QList<double>, columns);
        QFETCH(QString, shown);
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        Ui::TfrDesigner *ui = designer->form();
        const int table = ledTable(designer);
        QVERIFY(table >= 0);
        designer->selectItem(table);
        const report::ReportItem before = designer->reportTemplate().items[table];
        QCOMPARE(before.columns, (QList<double>{74, 50, 50}));

        ui->ColumnsEdit->setText(typed);
        // setText does not emit editingFinished, so the test emits it as a finished edit would.
        emit ui->ColumnsEdit->editingFinished();
        const report::ReportItem &after = designer->reportTemplate().items[table];
        // Refused: columns unchanged, nothing modified, a notice shown; taken: the new columns,
        // modified, no notice.
        QCOMPARE(after.columns, columns.isEmpty() ? before.columns : columns);
        QCOMPARE(ui->ColumnsEdit->text(), shown);
        QCOMPARE(designer->isModified(), !columns.isEmpty());
        QCOMPARE(ui->NoticeLabel->text().isEmpty(), !columns.isEmpty());
        // Refused input leaves the whole item unchanged; taken input keeps the rows and their
        // cells.
        if (columns.isEmpty())
            QCOMPARE(after, before);
        else
            QCOMPARE(after.rows, before.rows); // cells move with their columns
        QVERIFY(answers.messages.isEmpty());
    }

    // The panel never shows a value the item does not have, and says why a
    // value was not taken.
    void designerShowsOnlyWhatItApplied()
    {
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        Ui::TfrDesigner *ui = designer->form();
        const auto item = [designer](int index) { return designer->reportTemplate().items[index]; };

        // A row height that would take the table off the page.
        const int table = ledTable(designer);
        designer->selectItem(table);
        QVERIFY(ui->NoticeLabel->text().isEmpty());
        const double rowHeight = item(table).rowHeight;
        // 100 mm rows would take the table off the page: the item keeps its height, the spin box
        // goes back to it, and the notice names "Zeilenhöhe" without marking the template
        // modified.
        ui->SpinRowHeight->setValue(100);
        QCOMPARE(item(table).rowHeight, rowHeight);
        QCOMPARE(ui->SpinRowHeight->value(), rowHeight);
        QVERIFY(!ui->NoticeLabel->text().isEmpty());
        QVERIFY2(ui->NoticeLabel->text().contains(u"Zeilenhöhe"_s), qPrintable(ui->NoticeLabel->text()));
        QVERIFY(!designer->isModified());
        // 8 mm rows fit; taking a value clears the notice.
        ui->SpinRowHeight->setValue(8); // taken: the notice goes
        QCOMPARE(item(table).rowHeight, 8.0);
        QVERIFY(ui->NoticeLabel->text().isEmpty());

        // A position beyond the page: the item stops at the edge, the panel says so.
        ui->SpinX->setValue(200);
        // The table is 74 + 50 + 50 = 174 mm wide, so x stops at 210 - 174 = 36 and the spin box
        // shows 36 instead of 200.
        QCOMPARE(ui->SpinX->value(), item(table).x);
        QCOMPARE(item(table).x, 210.0 - 174);
        QVERIFY(!ui->NoticeLabel->text().isEmpty());
        // The box shows 36, so 200 is a new value again and is refused with the notice again.
        ui->SpinX->setValue(200); // the same again: still refused, still said
        QCOMPARE(ui->SpinX->value(), item(table).x);
        QVERIFY(!ui->NoticeLabel->text().isEmpty());

        // Rows are added until the table is as high as the page; then the
        // designer says so.
        ui->SpinX->setValue(18);
        // An accepted position clears the notice.
        QVERIFY(ui->NoticeLabel->text().isEmpty());
        const int rows = int(item(table).rows.size());
        // At most 40 clicks, ending at the first one that brings a notice.
        for (int i = 0; i < 40 && ui->NoticeLabel->text().isEmpty(); ++i)
            ui->BtnAddRow->click();
        QVERIFY(!ui->NoticeLabel->text().isEmpty());
        // With 8 mm rows the table ends with PageHeight / 8 rows, truncated, and its bottom inside
        // the page.
        QCOMPARE(item(table).rows.size(), int(report::PageHeight / 8));
        QVERIFY(item(table).rows.size() > rows);
        QVERIFY(item(table).bounds().bottom() <= report::PageHeight);
        QCOMPARE(ui->TableCells->rowCount(), item(table).rows.size());
        // The last row stays; deleting it is refused aloud too.
        designer->selectItem(-1);
        QVERIFY(ui->NoticeLabel->text().isEmpty());
        // A new table is added with nothing selected and becomes the selection; its first Remove
        // leaves one row.
        ui->BtnAddTable->click();
        const int added = designer->selectedItem();
        ui->TableCells->setCurrentCell(0, 0);
        ui->BtnRemoveRow->click();
        QCOMPARE(item(added).rows.size(), 1);
        QVERIFY(ui->NoticeLabel->text().isEmpty());
        // The second Remove would leave none; it is refused with a notice.
        ui->BtnRemoveRow->click();
        QCOMPARE(item(added).rows.size(), 1);
        QVERIFY(!ui->NoticeLabel->text().isEmpty());

        // No item narrower or lower than 1 mm, and no line shorter.
        ui->BtnAddText->click();
        const int text = designer->selectedItem();
        // Width 0 and height 0.2 both become MinItemSize, and the spin boxes show what was taken.
        ui->SpinWidth->setValue(0);
        ui->SpinHeight->setValue(0.2);
        QCOMPARE(item(text).width, report::MinItemSize);
        QCOMPARE(item(text).height, report::MinItemSize);
        QCOMPARE(ui->SpinWidth->value(), report::MinItemSize);
        QCOMPARE(ui->SpinHeight->value(), report::MinItemSize);
        ui->BtnAddLine->click();
        const int line = designer->selectedItem();
        const report::ReportItem drawn = item(line);
        // The line is level, so its width is its whole length; width 0 is refused, the item stays
        // as drawn and the box shows x2 - x.
        QCOMPARE(drawn.y2, drawn.y); // level, so no width leaves no length
        ui->SpinWidth->setValue(0);
        QCOMPARE(item(line), drawn);
        QCOMPARE(ui->SpinWidth->value(), drawn.x2 - drawn.x);
        QVERIFY(!ui->NoticeLabel->text().isEmpty());

        // What was saved reads back.
        ui->BtnSave->click();
        // The saved file must load; on failure the load message is shown.
        const report::LoadResult saved = report::loadTemplate(designer->fileName());
        QVERIFY2(saved.ok(), qPrintable(report::loadMessage(designer->fileName(), saved)));
        QVERIFY(answers.messages.isEmpty());
    }

    // A template may hold finer values than the panel shows: an edit of
    // another field keeps them and reports nothing as refused.
    void designerKeepsFinerValues()
    {
        WindowFixture f;
        // Values finer than the panel's steps: 20.04, 60.75, 100.125.
        QVERIFY(writeFile(f.dir.filePath(u"reports/led_de.lrf"_s),
                          "<tavix-report version=\"1\">\n"
                          "<text x=\"12.25\" y=\"20.04\" width=\"60.75\" height=\"8\">a</text>\n"
                          "<line x1=\"10.25\" y1=\"50\" x2=\"100.125\" y2=\"50\"/>\n</tavix-report>\n"));
        f.writeSetting(u"intern"_s, tavix::ReportServiceCode);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        f.ui()->BtnReportEdit->click();
        TfrDesigner *designer = form->reportComponent()->designer();
        Ui::TfrDesigner *ui = designer->form();
        const auto item = [designer](int index) { return designer->reportTemplate().items[index]; };

        designer->selectItem(0);
        // A font size change must leave the fine bounds untouched and bring no notice.
        ui->SpinFontSize->setValue(14);
        QCOMPARE(item(0).fontSize, 14.0);
        QCOMPARE(item(0).bounds(), QRectF(12.25, 20.04, 60.75, 8));
        QVERIFY2(ui->NoticeLabel->text().isEmpty(), qPrintable(ui->NoticeLabel->text()));
        // Only x changes; y, width and height keep their fine values.
        ui->SpinX->setValue(30);
        QCOMPARE(item(0).bounds(), QRectF(30, 20.04, 60.75, 8));

        designer->selectItem(1);
        // A line's y moves both ends, so y2 follows to 60 while x and x2 keep their fine values.
        ui->SpinY->setValue(60);
        QCOMPARE(item(1).x, 10.25);
        QCOMPARE(item(1).x2, 100.125);
        QCOMPARE(item(1).y2, 60.0);
        QVERIFY2(ui->NoticeLabel->text().isEmpty(), qPrintable(ui->NoticeLabel->text()));
    }

    void designerKeepsUnsavedChanges_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        // Cancel keeps the designer open and the file as it was, Discard closes without writing,
        // Save closes and writes.
        QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
        QTest::newRow("discard") << QMessageBox::Discard << true << false;
        QTest::newRow("save") << QMessageBox::Save << true << true;
    }

    void designerKeepsUnsavedChanges()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        TForm1 *form = f.form1();
        const QString file = f.dir.filePath(u"reports/led_de.lrf"_s);
        const QByteArray before = readFile(file);
        // An added line makes the designer modified, so closing asks.
        designer->form()->BtnAddLine->click();

        answers.saveChanges = answer;
        designer->form()->BtnClose->click();
        QCOMPARE(answers.saveQuestions, 1);
        QCOMPARE(!designer->isVisible(), closed);
        QCOMPARE(readFile(file) != before, written);
        // With Save the new line is the file's last item.
        if (written)
            QCOMPARE(report::loadTemplate(file).report.items.last().kind, report::ItemKind::Line);

        // "Report Setup" again: an open designer with changes asks first.
        answers.saveChanges = QMessageBox::Cancel;
        // A closed designer opens again without asking; one still open with changes asks a second
        // time, and Cancel keeps it open and modified.
        f.ui()->BtnReportEdit->click();
        QCOMPARE(designer->isModified(), !closed);
        QCOMPARE(answers.saveQuestions, closed ? 1 : 2);
        QVERIFY(designer->isVisible());

        // So does closing the program.
        designer->form()->BtnAddLine->click();
        form->show();
        // With Cancel still the answer, closing the main window is refused and both windows stay.
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QVERIFY(designer->isVisible());
        answers.saveChanges = QMessageBox::Discard;
        // Discard lets the main window close, and the designer with it.
        QVERIFY(form->close());
        QVERIFY(!designer->isVisible());
    }

    // "Report Setup" on unsaved changes, answered "Speichern": the designer
    // then shows the file as saved, so a later edit and save keeps both.
    void designerReopensWhatWasSaved()
    {
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        const QString file = f.dir.filePath(u"reports/led_de.lrf"_s);
        designer->form()->BtnAddLine->click();

        answers.saveChanges = QMessageBox::Save;
        // The save question on "Report Setup" is answered with Save, with the line just added.
        f.ui()->BtnReportEdit->click();
        QCOMPARE(answers.saveQuestions, 1);
        QVERIFY(designer->isVisible());
        // The designer now holds what was saved and is unmodified, so the next save adds the
        // rectangle after the line.
        QCOMPARE(designer->reportTemplate().items, report::loadTemplate(file).report.items);
        QCOMPARE(designer->reportTemplate().items.last().kind, report::ItemKind::Line);
        QVERIFY(!designer->isModified());

        designer->form()->BtnAddRect->click();
        designer->form()->BtnSave->click();
        const QList<report::ReportItem> saved = report::loadTemplate(file).report.items;
        QCOMPARE(saved.size(), designer->reportTemplate().items.size());
        QCOMPARE(saved[saved.size() - 2].kind, report::ItemKind::Line);
        QCOMPARE(saved.last().kind, report::ItemKind::Rect);
    }

    void designerSaveFailureKeepsTheChanges()
    {
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        designer->form()->BtnAddText->click();
        answers.paths = {f.dir.filePath(u"fehlt/neu.lrf"_s)};
        // "fehlt" does not exist, so Save As fails with one message; the changes and the file name
        // stay.
        designer->form()->BtnSaveAs->click();
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages[0].startsWith(u"Die Report-Vorlage konnte nicht gespeichert werden.\n"_s));
        QVERIFY(designer->isModified());
        QCOMPARE(designer->fileName(), f.dir.filePath(u"reports/led_de.lrf"_s));

        // Saved elsewhere, with the extension added; the logo of reports/
        // keeps its name there (see templateSavedElsewhereAndCopiedKeepsItsPictures).
        answers.paths = {f.dir.filePath(u"kopie/led_de"_s)};
        // The folder is made first; "led_de" without extension is saved as "led_de.lrf" and
        // becomes the designer's file.
        QDir().mkpath(f.dir.filePath(u"kopie"_s));
        designer->form()->BtnSaveAs->click();
        QCOMPARE(designer->fileName(), f.dir.filePath(u"kopie/led_de.lrf"_s));
        const report::LoadResult copy = report::loadTemplate(designer->fileName());
        QVERIFY(copy.ok());
        QStringList pictures;
        // The copy's only picture is the logo, still named as in reports/.
        for (const report::ReportItem &item : copy.report.items) {
            if (item.kind == report::ItemKind::Image)
                pictures.append(item.source);
        }
        QCOMPARE(pictures, QStringList{u"tavix-logo.png"_s});
    }

    // The documented way into a write-protected reports/: "Speichern unter"
    // elsewhere, then the file copied into reports/. The next "Drucken"
    // finds its pictures: the logo from reports/ and one from a folder of
    // its own.
    void templateSavedElsewhereAndCopiedKeepsItsPictures()
    {
        WindowFixture f;
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        TForm1 *form = f.form1();
        // Deeper than reports/, as a user's documents are.
        const QString elsewhere = f.dir.filePath(u"Dokumente/Vorlagen/led_de.lrf"_s);
        // bilder holds a picture of its own, outside reports/.
        QVERIFY(QDir(f.dir.path()).mkpath(u"bilder"_s));
        QVERIFY(QDir(f.dir.path()).mkpath(u"Dokumente/Vorlagen"_s));
        // A small solid picture is enough to show that it loads.
        QImage stamp(8, 8, QImage::Format_RGB32);
        stamp.fill(Qt::darkGreen);
        QVERIFY(stamp.save(f.dir.filePath(u"bilder/stempel.png"_s)));
        // The picture dialog takes this queued path; the next queue answers Save As with the path
        // elsewhere.
        answers.paths = {f.dir.filePath(u"bilder/stempel.png"_s)};
        designer->form()->BtnAddImage->click();
        answers.paths = {elsewhere};
        designer->form()->BtnSaveAs->click();
        QCOMPARE(designer->fileName(), elsewhere);
        QVERIFY(!designer->isModified());
        // Saved, so closing asks nothing.
        designer->close();

        const QString installed = f.dir.filePath(u"reports/led_de.lrf"_s);
        // The installed template is replaced by the copy, as a user would copy it into reports/.
        QVERIFY(QFile::remove(installed));
        QVERIFY(QFile::copy(elsewhere, installed));
        f.ui()->BtnDrucken->click();
        QVERIFY(answers.messages.isEmpty());
        QStringList pictures;
        for (const report::ReportItem &item : form->reportComponent()->preparedReport().page.items) {
            if (item.kind == report::ItemKind::Image) {
                pictures.append(item.source);
                // Each picture must load for the copy in reports/; the source is shown if one does
                // not.
                QVERIFY2(!item.image.isNull(), qPrintable(item.source + u" is not found from reports/"_s));
            }
        }
        // The logo and the picture from bilder.
        QCOMPARE(pictures.size(), 2);
    }

    // Each variable says in the user's language what it prints; the crossed
    // LED variables are marked and name the row they carry.
    void designerDescribesTheVariables()
    {
        WindowFixture f;
        installCatalogues(f);
        Answers answers;
        TfrDesigner *designer = startDesigner(f, answers);
        QListWidget *list = designer->form()->VariableList;
        // One entry per variable name.
        QCOMPARE(list->count(), report::variableNames().size());
        QVERIFY(list->currentItem());
        // The hint under the list starts as the current entry's tooltip.
        QCOMPARE(designer->form()->VariableHint->text(), list->currentItem()->toolTip());
        const auto entry = [list](const QString &name) { return list->findItems(name, Qt::MatchExactly).value(0); };
        QSet<QString> descriptions;
        for (const QString &name : report::variableNames()) {
            QVERIFY2(entry(name) && !entry(name)->toolTip().isEmpty(), qPrintable(name));
            descriptions.insert(entry(name)->toolTip());
            const bool crossed = name.startsWith(u"LED_"_s);
            // Only the crossed LED_ variables carry an icon.
            QCOMPARE(!entry(name)->icon().isNull(), crossed);
        }
        // Caption and Filename share one description, so the distinct texts are one fewer than the
        // names.
        QCOMPARE(descriptions.size(), report::variableNames().size() - 1); // Caption and Filename alike
        // LED_gruen_min names the red row it carries, in capitals; LED_rot_max names green.
        QVERIFY2(entry(u"LED_gruen_min"_s)->toolTip().contains(u"ROT"_s), qPrintable(entry(u"LED_gruen_min"_s)->toolTip()));
        QVERIFY2(entry(u"LED_rot_max"_s)->toolTip().contains(u"GRÜN"_s), qPrintable(entry(u"LED_rot_max"_s)->toolTip()));

        // The chosen one's description stands under the list.
        list->setCurrentItem(entry(u"LED_rot_min"_s));
        QCOMPARE(designer->form()->VariableHint->text(), entry(u"LED_rot_min"_s)->toolTip());

        // In the language shown.
        choose(f.ui()->Sprachwahl, 1);
        // After switching to English the descriptions change at once, the crossed ones naming
        // "RED" and "GREEN".
        QVERIFY2(entry(u"LED_gruen_max"_s)->toolTip().contains(u"RED"_s), qPrintable(entry(u"LED_gruen_max"_s)->toolTip()));
        QCOMPARE(designer->form()->VariableHint->text(), entry(u"LED_rot_min"_s)->toolTip());
        QVERIFY2(designer->form()->VariableHint->text().contains(u"GREEN"_s), qPrintable(designer->form()->VariableHint->text()));
    }

    // ---- Languages ------------------------------------------------------

    // Every text of the two windows has its translation in each shipped
    // catalogue, and a switch re-labels them at once.
    void reportWindowsAreTranslated()
    {
        WindowFixture f;
        installReports(f);
        installCatalogues(f);
        f.writeSetting(u"intern"_s, tavix::ReportServiceCode);
        Answers answers;
        TForm1 *form = startQuiet(f, answers);
        // Records every text translated in a context starting with "Tfr" while the preview and the
        // designer are built.
        RecordingTranslator recorder([](QByteArrayView context) { return context.startsWith("Tfr"); });
        QCoreApplication::installTranslator(&recorder);
        f.ui()->BtnDrucken->click();
        f.ui()->BtnReportEdit->click();
        // Removed before the checks, so later translations are not recorded.
        QCoreApplication::removeTranslator(&recorder);
        // Two known texts show that the recording caught both windows.
        QVERIFY(recorder.texts.contains({u"TfrPreview"_s, u"Weitersuchen"_s}));
        QVERIFY(recorder.texts.contains({u"TfrDesigner"_s, u"Variable einfügen"_s}));

        for (const QString &code : {u"de"_s, u"en"_s, u"fr"_s}) {
            const QString file = f.dir.filePath(u"languages/Tavix-2xAnalog."_s + code + u".po"_s);
            const tavix::i18n::PoCatalogue po = tavix::i18n::readPoFile(file);
            // Each shipped catalogue must read completely and hold a translation for every
            // recorded text.
            QVERIFY2(po.isComplete(), qPrintable(po.error));
            const QStringList missing = untranslatedFormTexts(po, recorder.texts);
            QVERIFY2(missing.isEmpty(), qPrintable(file + u" lacks:\n"_s + missing.join(u"\n\n"_s)));
        }

        // Switching to English relabels the open windows, the designer's title included.
        choose(f.ui()->Sprachwahl, 1);
        QCOMPARE(form->reportComponent()->preview()->form()->BtnClose->text(), u"Close"_s);
        QCOMPARE(form->reportComponent()->designer()->form()->BtnInsertVariable->text(), u"Insert variable"_s);
        QCOMPARE(form->reportComponent()->designer()->windowTitle(), u"Report designer - led_de.lrf"_s);
    }
};

// A full application object, as these tests build and show widgets.
QTEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"
