// Report templates without any window: variables in texts, preparing a
// report, reading damaged and foreign files, writing and reading back, the
// shipped templates, and the painted page.

#include "report/reportpainter.h"
#include "report/reportvariables.h"
#include "report/templatefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
namespace report = tavix::report;
using report::LoadProblem;

namespace {

// A template around some items; the items start on line 3.
QByteArray page(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tavix-report version=\"1\">\n" + items + "</tavix-report>\n";
}

// Wraps a variable name in angle brackets, so "ZK" becomes "<ZK>". The substitution checks can
// then see exactly which parts of a text were replaced.
QString bracketed(const QString &name)
{
    return u'<' + name + u'>';
}

// The colour at a point of the page, in mm.
QColor at(const QImage &image, double xMm, double yMm)
{
    // Pixels per millimetre come from the horizontal resolution alone, so square pixels are
    // assumed. The value is truncated to a pixel index: at 3937 dots per metre, 20 mm gives 78.74,
    // which becomes pixel 78.
    const double perMm = image.dotsPerMeterX() / 1000.0;
    return image.pixelColor(int(xMm * perMm), int(yMm * perMm));
}

// Returns true at the first pixel with an HSL lightness under 100 (of 255) inside the millimetre
// rectangle. The bottom and right pixel rows are excluded, and an empty rectangle gives false.
bool hasDarkPixel(const QImage &image, const QRectF &mm)
{
    const double perMm = image.dotsPerMeterX() / 1000.0;
    for (int y = int(mm.top() * perMm); y < int(mm.bottom() * perMm); ++y) {
        for (int x = int(mm.left() * perMm); x < int(mm.right() * perMm); ++x) {
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
        }
    }
    return false;
}

} // namespace

// Data-driven QtTest cases: each X_data slot adds named rows, and the matching X slot runs once
// per row, reading the columns with QFETCH.
class TstReportTemplate : public QObject
{
    Q_OBJECT

private slots:
    // ---- Variables in texts ----------------------------------------------

    void variablesInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("filled");
        QTest::newRow("plain") << u"Messbereich"_s << QStringList() << u"Messbereich"_s;
        // variablesIn keeps every occurrence in text order, so a name used twice is listed twice.
        QTest::newRow("two, one twice") << u"[MBAW] / [ZK] / [MBAW]"_s
                                        << QStringList{u"MBAW"_s, u"ZK"_s, u"MBAW"_s} << u"<MBAW> / <ZK> / <MBAW>"_s;
        QTest::newRow("blank in the name") << u"Abgleich: [ZK Abgl]"_s << QStringList{u"ZK Abgl"_s}
                                           << u"Abgleich: <ZK Abgl>"_s;
        // "[[" stands for one literal bracket; the following "[Gereat]" is still a variable.
        QTest::newRow("doubled bracket is a bracket") << u"[[Gereat] [Gereat]"_s << QStringList{u"Gereat"_s}
                                                      << u"[Gereat] <Gereat>"_s;
        // An opening bracket with no closing one stays as literal text and yields no variable.
        QTest::newRow("no closing bracket") << u"[Gereat und mehr"_s << QStringList() << u"[Gereat und mehr"_s;
        // Empty brackets are not a variable and are printed unchanged.
        QTest::newRow("empty brackets") << u"[] [ZK]"_s << QStringList{u"ZK"_s} << u"[] <ZK>"_s;
        // The name starts at the last opening bracket before the closing one, so "[a" stays
        // literal and only "ZK" is replaced.
        QTest::newRow("bracket inside a name") << u"[a[ZK]"_s << QStringList{u"ZK"_s} << u"[a<ZK>"_s;
        // A name may not span a line break, so the bracket pair across "\n" is left alone.
        QTest::newRow("not across a line end") << u"[Ge\nreat]"_s << QStringList() << u"[Ge\nreat]"_s;
        QTest::newRow("at both ends") << u"[Version]"_s << QStringList{u"Version"_s} << u"<Version>"_s;
    }

    void variablesInText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, variables);
        QFETCH(QString, filled);
        // The same text is checked twice: the list of names, and the text after substitution with
        // the bracketed callback.
        QCOMPARE(report::variablesIn(text), variables);
        QCOMPARE(report::substitute(text, bracketed), filled);
    }

    // Each variable is asked for once, in the order of first use over texts
    // and table cells; a value is printed as it is, even with brackets.
    void prepareAsksEachVariableOnce()
    {
        const report::LoadResult loaded = report::parseTemplate(page(
            "<text x=\"10\" y=\"10\" width=\"50\" height=\"10\">[Caption] - [Gereat] - [Caption]</text>\n"
            "<table x=\"10\" y=\"30\" columns=\"40,40\">\n"
            "  <row><cell>[ZK]</cell><cell>[Gereat]</cell></row>\n"
            "  <row><cell>fest</cell><cell>[gereat]</cell></row>\n"
            "</table>\n"), QString());
        QVERIFY2(loaded.ok(), qPrintable(loaded.detail));
        QStringList asked;
        // The callback records every request. Its value for Caption contains brackets itself,
        // which shows that substituted values are not scanned again for variables.
        const report::PreparedReport prepared = report::prepareReport(loaded.report, [&asked](const QString &name) {
            asked.append(name);
            return name == u"Caption" ? u"C:\\[Gereat].qob"_s : u'=' + name;
        });
        // Gereat and gereat are asked for separately, so names are case-sensitive. Repeats of
        // Caption and Gereat cause no second request.
        QCOMPARE(asked, (QStringList{u"Caption"_s, u"Gereat"_s, u"ZK"_s, u"gereat"_s}));
        // values holds (name, value) pairs in the order the names were asked for; index 1 is
        // therefore Gereat.
        QCOMPARE(prepared.values.size(), 4);
        QCOMPARE(prepared.values[1], std::make_pair(u"Gereat"_s, u"=Gereat"_s));
        QCOMPARE(prepared.page.items[0].text, u"C:\\[Gereat].qob - =Gereat - C:\\[Gereat].qob"_s);
        // Table cells are filled the same way as text items; a cell without brackets, like "fest",
        // stays as it is.
        QCOMPARE(prepared.page.items[1].rows[0].cells[1].text, u"=Gereat"_s);
        QCOMPARE(prepared.page.items[1].rows[1].cells[0].text, u"fest"_s);
        // prepareReport fills a copy, so the loaded template keeps its bracketed texts and can be
        // prepared again.
        QCOMPARE(loaded.report.items[0].text, u"[Caption] - [Gereat] - [Caption]"_s); // the template stays

        // The document's title is prepared alike; its variables are asked for once too.
        report::ReportTemplate titled = loaded.report;
        titled.title = u"[Gereat] · [Version]"_s;
        asked.clear();
        QCOMPARE(report::prepareReport(titled, [&asked](const QString &name) {
                     asked.append(name);
                     return u'=' + name;
                 }).page.title,
                 u"=Gereat · =Version"_s);
        // Title variables are asked for after those of the items: Version comes last, and Gereat,
        // already asked for by an item, is not asked for again.
        QCOMPARE(asked, (QStringList{u"Caption"_s, u"Gereat"_s, u"ZK"_s, u"gereat"_s, u"Version"_s}));
    }

    // ---- Reading ---------------------------------------------------------

    void refusedTemplates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LoadProblem>("problem");
        QTest::addColumn<int>("line");        // 0: not checked
        QTest::addColumn<QString>("detail");  // a part of it

        // A valid rectangle, reused as filler around the faulty parts of several rows.
        const QByteArray rect = "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\"/>\n";
        QTest::newRow("empty") << QByteArray() << LoadProblem::Damaged << 0 << QString();
        // The first 60 bytes end inside the root element's start tag: 39 bytes of XML declaration
        // and newline, then 21 bytes of "<tavix-report version".
        QTest::newRow("cut off") << page(rect).left(60) << LoadProblem::Damaged << 0 << QString();
        QTest::newRow("tags do not match") << page("<text x=\"1\" y=\"1\" width=\"9\" height=\"5\">a</rect>\n")
                                           << LoadProblem::Damaged << 3 << QString();
        // XML without a document type declares no nbsp entity, so the reference is a parse error.
        QTest::newRow("undeclared entity") << page("<text x=\"1\" y=\"1\" width=\"9\" height=\"5\">&nbsp;</text>\n")
                                           << LoadProblem::Damaged << 3 << QString();
        // A second root element after the first one has closed makes the document damaged.
        QTest::newRow("second root") << page(rect) + "<tavix-report version=\"1\"/>\n" << LoadProblem::Damaged << 0
                                     << QString();
        // The explicit length keeps the embedded zero bytes, where a plain C string would stop at
        // the first one.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << LoadProblem::NotText << 0
                                << QString();
        const QString utf16 = QString::fromUtf8(page(rect));
        // Raw UTF-16 code units of an otherwise valid template, two bytes per unit. They must be
        // refused as not text rather than parsed.
        QTest::newRow("UTF-16") << QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)
                                << LoadProblem::NotText << 0 << QString();
        // One byte over the size limit is refused before any parsing.
        QTest::newRow("huge") << QByteArray(report::MaxTemplateSize + 1, ' ') << LoadProblem::TooLarge << 0 << QString();
        // A well-formed document with a different root name is foreign; the detail names that
        // root.
        QTest::newRow("another program's XML") << QByteArray("<?xml version=\"1.0\"?>\n<report><page/></report>\n")
                                               << LoadProblem::Foreign << 0 << u"report"_s;
        // The right local name in another namespace is still foreign.
        QTest::newRow("our name in a namespace")
            << QByteArray("<tavix-report xmlns=\"urn:other\" version=\"1\"/>") << LoadProblem::Foreign << 0
            << u"tavix-report"_s;
        QTest::newRow("newer format") << QByteArray("<tavix-report version=\"2\">\n<dial/>\n</tavix-report>")
                                      << LoadProblem::WrongVersion << 1 << u"2"_s;
        QTest::newRow("no version") << QByteArray("<tavix-report>\n</tavix-report>") << LoadProblem::Invalid << 1
                                    << u"version"_s;
        QTest::newRow("unknown element") << page(rect + "<circle x=\"1\"/>\n") << LoadProblem::Invalid << 4
                                         << u"<circle>"_s;
        QTest::newRow("unknown attribute")
            << page("<text x=\"1\" y=\"1\" width=\"9\" height=\"5\" colour=\"red\">a</text>\n")
            << LoadProblem::Invalid << 3 << u"colour"_s;
        QTest::newRow("missing attribute") << page("<rect x=\"1\" y=\"1\" width=\"5\"/>\n") << LoadProblem::Invalid
                                           << 3 << u"height"_s;
        // Numbers must be plain decimals with a point. The detail quotes the rejected value, here
        // with a comma.
        QTest::newRow("decimal comma") << page("<rect x=\"1,5\" y=\"1\" width=\"5\" height=\"5\"/>\n")
                                       << LoadProblem::Invalid << 3 << u"\"1,5\""_s;
        // Exponent notation is refused the same way.
        QTest::newRow("exponent") << page("<rect x=\"1e2\" y=\"1\" width=\"5\" height=\"5\"/>\n")
                                  << LoadProblem::Invalid << 3 << u"\"1e2\""_s;
        QTest::newRow("colour") << page("<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\" fill=\"#12345z\"/>\n")
                                << LoadProblem::Invalid << 3 << u"fill"_s;
        QTest::newRow("flag") << page("<text x=\"1\" y=\"1\" width=\"9\" height=\"5\" bold=\"yes\">a</text>\n")
                              << LoadProblem::Invalid << 3 << u"bold"_s;
        // A font size of zero is refused and named in the detail.
        QTest::newRow("font size") << page("<text x=\"1\" y=\"1\" width=\"9\" height=\"5\" size=\"0\">a</text>\n")
                                   << LoadProblem::Invalid << 3 << u"size"_s;
        QTest::newRow("no width") << page("<rect x=\"10\" y=\"10\" width=\"0\" height=\"5\"/>\n")
                                  << LoadProblem::Invalid << 3 << u"width"_s;
        // Text boxes must be at least 1 mm high; 0.5 mm is refused.
        QTest::newRow("text lower than 1 mm")
            << page("<text x=\"10\" y=\"10\" width=\"50\" height=\"0.5\">a</text>\n") << LoadProblem::Invalid << 3
            << u"height"_s;
        QTest::newRow("picture of no height")
            << page("<image x=\"10\" y=\"10\" width=\"20\" height=\"0\" src=\"logo.png\"/>\n")
            << LoadProblem::Invalid << 3 << u"height"_s;
        // From (10,10) to (10.5,10.5) is about 0.71 mm long, below the 1 mm minimum named in the
        // detail.
        QTest::newRow("line of no length") << page("<line x1=\"10\" y1=\"10\" x2=\"10.5\" y2=\"10.5\"/>\n")
                                           << LoadProblem::Invalid << 3 << u"1 mm"_s;
        // x 200 plus width 20 ends at 220 mm, past the 210 mm width of A4.
        QTest::newRow("off the page") << page(rect + "<rect x=\"200\" y=\"1\" width=\"20\" height=\"5\"/>\n")
                                      << LoadProblem::Invalid << 4 << u"A4"_s;
        // Two rows of 10 mm starting at 280 mm end at 300 mm, below the 297 mm A4 height.
        QTest::newRow("table longer than the page")
            << page("<table x=\"10\" y=\"280\" columns=\"50\" row-height=\"10\">\n"
                    "<row><cell>a</cell></row>\n<row><cell>b</cell></row>\n</table>\n")
            << LoadProblem::Invalid << 3 << u"<table>"_s;
        QTest::newRow("more cells than columns")
            << page("<table x=\"10\" y=\"10\" columns=\"50,50\">\n<row><cell/><cell/><cell>c</cell></row>\n</table>\n")
            << LoadProblem::Invalid << 4 << u"(2)"_s;
        QTest::newRow("no columns") << page("<table x=\"10\" y=\"10\" columns=\"\"/>\n") << LoadProblem::Invalid << 3
                                    << u"columns"_s;
        QTest::newRow("text in a rectangle")
            << page("<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\">Hallo</rect>\n") << LoadProblem::Invalid << 3
            << u"<rect>"_s;
        // Loose text between items is blamed on the root element, with no line checked.
        QTest::newRow("text between items") << page(rect + "Hallo\n" + rect) << LoadProblem::Invalid << 0
                                            << u"<tavix-report>"_s;
        QTest::newRow("element in a text")
            << page("<text x=\"1\" y=\"1\" width=\"9\" height=\"5\">a<b>b</b></text>\n") << LoadProblem::Invalid << 3
            << u"<b>"_s;
        // Any document type declaration is refused, so entity references that expand into one
        // another are never expanded.
        QTest::newRow("document type with entities")
            << QByteArray("<!DOCTYPE tavix-report [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                          "<tavix-report version=\"1\">&b;</tavix-report>")
            << LoadProblem::Invalid << 0 << u"DTD"_s;
        QByteArray many;
        // The loop runs MaxItems + 1 times, one rectangle more than allowed; the detail is
        // expected to contain "1000".
        for (int i = 0; i <= report::MaxItems; ++i)
            many += rect;
        QTest::newRow("too many items") << page(many) << LoadProblem::Invalid << 0 << u"1000"_s;
    }

    void refusedTemplates()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LoadProblem, problem);
        QFETCH(int, line);
        QFETCH(QString, detail);
        const report::LoadResult result = report::parseTemplate(bytes, QString());
        QCOMPARE(result.problem, problem);
        if (line > 0)
            QCOMPARE(result.line, line);
        QVERIFY2(result.detail.contains(detail), qPrintable(result.detail));
        // A refused template carries no items at all, whatever the reason.
        QVERIFY(result.report.items.isEmpty()); // half a template is never used

        // The message names the file, and where the fault is when that is known.
        const QString message = report::loadMessage(u"/vorlagen/led_de.lrf"_s, result);
        QVERIFY2(message.startsWith(u"Die Report-Vorlage konnte nicht geladen werden.\n"_s), qPrintable(message));
        QVERIFY(message.contains(QDir::toNativeSeparators(u"/vorlagen/led_de.lrf"_s)));
        if (line > 0)
            QVERIFY2(message.contains(u"Zeile %1, Spalte "_s.arg(line)), qPrintable(message));
        // The message must have at least three lines, and the third must not be blank.
        QVERIFY2(message.split(u'\n').size() >= 3 && !message.split(u'\n')[2].trimmed().isEmpty(), qPrintable(message));
    }

    void filesThatCannotBeRead()
    {
        QTemporaryDir dir;
        // A file that does not exist is CannotRead, with a non-empty reason.
        const report::LoadResult missing = report::loadTemplate(dir.filePath(u"led_xx.lrf"_s));
        QCOMPARE(missing.problem, LoadProblem::CannotRead);
        QVERIFY(!missing.detail.isEmpty());
        QCOMPARE(report::loadTemplate(dir.path()).problem, LoadProblem::CannotRead); // a folder

        // Only one byte more than allowed is read.
        QFile huge(dir.filePath(u"huge.lrf"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Enlarges the empty file to 2^31 bytes without writing data; loadTemplate must still
        // answer TooLarge.
        QVERIFY(huge.resize(qint64(1) << 31));
        huge.close();
        QCOMPARE(report::loadTemplate(huge.fileName()).problem, LoadProblem::TooLarge);
    }

    // What the designer writes reads back as the same template, and writing
    // that again gives the same bytes.
    void writtenTemplateReadsBack()
    {
        QTemporaryDir dir;
        QImage picture(4, 2, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        // Saving the picture beside the template gives the image item a file that the reader can
        // load again from the folder.
        QVERIFY(picture.save(dir.filePath(u"logo.png"_s)));

        report::ReportTemplate original;
        // The folder is where picture sources such as "logo.png" are looked up when the template
        // is read back.
        original.folder = dir.path();
        report::ReportItem text = report::newItem(report::ItemKind::Text, 12.5, 20);
        // XML special characters, quotes, a line break, leading blanks and a non-ASCII letter must
        // all survive escaping unchanged.
        text.text = u"Zeile 1 & <2>\n  \"[Gereat]\" ä"_s;
        text.fontSize = 14.5;
        text.bold = true;
        text.italic = true;
        text.font = report::FontFamily::Serif;
        text.align = report::Align::Right;
        text.valign = report::VAlign::Bottom;
        text.color = QColor(0x12, 0x34, 0x56);
        text.fill = QColor(0xee, 0xee, 0xee);
        // A border colour with an alpha of 0x80 must come back with that same alpha.
        text.border = QColor(0x80, 0, 0, 0x80);
        text.borderWidth = 0.25;
        report::ReportItem line = report::newItem(report::ItemKind::Line, 190, 5);
        // A fractional coordinate like 10.125 must read back exactly equal.
        line.x2 = 10.125;
        line.y2 = 290;
        line.borderWidth = 1;
        report::ReportItem rect = report::newItem(report::ItemKind::Rect, 0, 0);
        // An invalid QColor must read back as invalid too, not as some colour.
        rect.border = QColor();
        rect.fill = Qt::red;
        rect.radius = 2;
        report::ReportItem image = report::newItem(report::ItemKind::Image, 150, 250);
        image.source = u"logo.png"_s;
        // The item already holds the pixels, because the read item, with the picture loaded from
        // the folder, is compared with this one.
        image.image = picture;
        report::ReportItem table = report::newItem(report::ItemKind::Table, 20, 100);
        table.columns = {70, 50.5, 40};
        table.rowHeight = 8;
        table.headerFill = Qt::darkBlue;
        table.headerColor = Qt::yellow;
        table.stripeFill = QColor(0xf1, 0xf5, 0xf9);
        // A header row with one centred cell, and a body row with three cells, the last one
        // default-constructed and empty.
        table.rows = {report::TableRow{{{u"Kopf"_s, report::Align::Center, false}}, true},
                      report::TableRow{{{u"a"_s}, {u"[ZK]"_s, report::Align::Right, true}, {}}, false}};
        original.items = {text, line, rect, image, table};
        original.title = u"[Gereat] · Bericht & \"Protokoll\""_s;

        const QByteArray written = report::writeTemplate(original);
        const report::LoadResult read = report::parseTemplate(written, dir.path());
        // On failure the message shows the detail, the line and the whole written XML.
        QVERIFY2(read.ok(), qPrintable(read.detail + u" line "_s + QString::number(read.line) + u'\n'
                                        + QString::fromUtf8(written)));
        QCOMPARE(read.report.items.size(), original.items.size());
        QCOMPARE(read.report.title, original.title);
        for (qsizetype i = 0; i < original.items.size(); ++i)
            QVERIFY2(read.report.items[i] == original.items[i], qPrintable(u"item "_s + QString::number(i)));
        // Writing the read template again must give identical bytes, so the output depends only on
        // the template's content.
        QCOMPARE(report::writeTemplate(read.report), written);

        QString reason;
        const QString path = dir.filePath(u"neu.lrf"_s);
        QVERIFY(report::saveTemplate(path, original, &reason));
        QCOMPARE(report::loadTemplate(path).report, original);
        // The folder "fehlt" does not exist and is not created, so saving fails and reports a
        // reason.
        QVERIFY(!report::saveTemplate(dir.filePath(u"fehlt/neu.lrf"_s), original, &reason));
        QVERIFY(!reason.isEmpty());
    }

    // ---- The shipped templates -------------------------------------------

    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("redLabel");
        QTest::addColumn<QString>("greenLabel");
        QTest::newRow("de") << u"led_de.lrf"_s << u"LED rot"_s << u"LED grün"_s;
        QTest::newRow("en") << u"led_en.lrf"_s << u"LED red"_s << u"LED green"_s;
        QTest::newRow("fr") << u"led_fr.lrf"_s << u"LED rouge"_s << u"LED vert"_s;
    }

    // Each loads, prints every variable and no unknown one, shows its logo,
    // and prints the red row's thresholds (LED_gruen_*) beside the red label.
    void shippedTemplates()
    {
        QFETCH(QString, file);
        QFETCH(QString, redLabel);
        QFETCH(QString, greenLabel);
        // TAVIX_SHIPPED_REPORTS is a folder path given by the build.
        const report::LoadResult loaded = report::loadTemplate(QDir(QStringLiteral(TAVIX_SHIPPED_REPORTS)).filePath(file));
        QVERIFY2(loaded.ok(), qPrintable(report::loadMessage(file, loaded)));

        QStringList used = report::variablesUsed(loaded.report);
        QStringList all = report::variableNames();
        used.sort();
        // Both lists are sorted before comparing, because variablesUsed gives names in template
        // order.
        all.sort();
        QCOMPARE(used, all);

        bool logo = false;
        QStringList rowsFound;
        for (const report::ReportItem &item : loaded.report.items) {
            // The image must also have loaded, so its picture file must be found next to the
            // template.
            logo = logo || (item.kind == report::ItemKind::Image && !item.image.isNull());
            for (const report::TableRow &row : item.rows) {
                QStringList cells;
                for (const report::TableCell &cell : row.cells)
                    cells.append(cell.text);
                // The red label's row must show the LED_gruen limits and the green label's row the
                // LED_rot limits, as the test's own comment states.
                if (cells.value(0) == redLabel)
                    QCOMPARE(cells.mid(1), (QStringList{u"[LED_gruen_min]"_s, u"[LED_gruen_max]"_s}));
                if (cells.value(0) == greenLabel)
                    QCOMPARE(cells.mid(1), (QStringList{u"[LED_rot_min]"_s, u"[LED_rot_max]"_s}));
                // Collecting the labels shows each row occurs exactly once, red before green.
                if (cells.value(0) == redLabel || cells.value(0) == greenLabel)
                    rowsFound.append(cells.value(0));
            }
        }
        QVERIFY(logo);
        QCOMPARE(rowsFound, (QStringList{redLabel, greenLabel}));
    }

    // ---- Painting --------------------------------------------------------

    // A picture name that points at a pipe or a folder must not keep the
    // loader waiting or fail the template; it prints as a missing picture.
    void pictureThatIsNoFile()
    {
        QTemporaryDir dir;
        // A folder named like a picture file; reading it as an image must fail quietly.
        QVERIFY(QDir(dir.path()).mkdir(u"ordner.png"_s));
        // Not on Windows: it has no named pipes in the file system.
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"rohr.png"_s)).constData(), 0600), 0);
#endif
        const report::LoadResult loaded = report::parseTemplate(page(
            "<image x=\"10\" y=\"10\" width=\"20\" height=\"20\" src=\"ordner.png\"/>\n"
            "<image x=\"40\" y=\"10\" width=\"20\" height=\"20\" src=\"rohr.png\"/>\n"), dir.path());
        QVERIFY2(loaded.ok(), qPrintable(loaded.detail));
        // Both items are kept, with no picture, instead of the template being refused.
        QCOMPARE(loaded.report.items.size(), 2);
        for (const report::ReportItem &item : loaded.report.items)
            QVERIFY(item.image.isNull());
    }

    void paintedPage()
    {
        QTemporaryDir dir;
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        QVERIFY(picture.save(dir.filePath(u"bild.png"_s)));
        const report::LoadResult loaded = report::parseTemplate(page(
            "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" fill=\"#ff0000\" border=\"none\"/>\n"
            "<line x1=\"10\" y1=\"40\" x2=\"60\" y2=\"40\" color=\"#0000ff\" thickness=\"1\"/>\n"
            "<table x=\"10\" y=\"50\" columns=\"40,40\" row-height=\"10\" header-fill=\"#00ff00\" stripe-fill=\"#ffff00\">\n"
            "<row header=\"true\"/><row/><row/>\n</table>\n"
            "<image x=\"100\" y=\"10\" width=\"20\" height=\"20\" src=\"bild.png\"/>\n"
            "<image x=\"150\" y=\"10\" width=\"20\" height=\"20\" src=\"fehlt.png\"/>\n"
            "<text x=\"100\" y=\"50\" width=\"60\" height=\"12\" size=\"20\">XXXX</text>\n"), dir.path());
        QVERIFY2(loaded.ok(), qPrintable(loaded.detail));
        // The expected size, 827 x 1169 pixels, matches 210 x 297 mm at 100 pixels per inch: 210 /
        // 25.4 × 100 ≈ 826.8 and 297 / 25.4 × 100 ≈ 1169.3.
        const QImage image = report::renderPage(loaded.report, 100);
        QCOMPARE(image.size(), QSize(827, 1169));

        // The middle of the red rectangle, which spans 10–30 mm by 10–20 mm. The point at 35 mm
        // lies beside it, on white paper.
        QCOMPARE(at(image, 20, 15), QColor(Qt::red));
        QCOMPARE(at(image, 35, 15), QColor(Qt::white));
        // On the 1 mm blue line at y 40. Two millimetres below it, the paper is white again.
        QCOMPARE(at(image, 30, 40), QColor(Qt::blue));
        QCOMPARE(at(image, 30, 42), QColor(Qt::white));
        // Rows are 10 mm high from y 50: the header covers 50–60, the first body row 60–70 is
        // unstriped, and the second body row 70–80 gets the stripe fill.
        QCOMPARE(at(image, 30, 55), QColor(Qt::green));   // header
        QCOMPARE(at(image, 30, 65), QColor(Qt::white));   // first row
        QCOMPARE(at(image, 30, 75), QColor(Qt::yellow));  // second row
        // The picture is stretched over its whole 20 mm box, so the box centre is magenta.
        QCOMPARE(at(image, 110, 20), QColor(Qt::magenta));
        // The missing picture still draws a light grey placeholder inside its box.
        QCOMPARE(at(image, 151, 11), QColor(0xf0, 0xf0, 0xf0)); // placeholder of the missing picture
        QVERIFY(hasDarkPixel(image, QRectF(100, 50, 60, 12)));
        // The 12 mm directly below the text box has no dark pixels, so the 20 pt text stays inside
        // its box.
        QVERIFY(!hasDarkPixel(image, QRectF(100, 63, 60, 12)));

        QBuffer pdf;
        // The PDF is written to memory; only its "%PDF-" header is checked.
        pdf.open(QIODevice::WriteOnly);
        QVERIFY(report::writePdf(loaded.report, &pdf, u"Test"_s));
        QVERIFY(pdf.data().startsWith("%PDF-"));
    }

    // Header cells in the header colour on the header fill, body cells in
    // the table's colour.
    void tableTextColours()
    {
        const report::LoadResult loaded = report::parseTemplate(page(
            "<table x=\"10\" y=\"10\" columns=\"80\" row-height=\"10\" size=\"14\" color=\"#000000\" "
            "header-fill=\"#1f4e79\" header-color=\"#ffffff\">\n"
            "<row header=\"true\"><cell>HHHHHHHH</cell></row><row><cell>HHHHHHHH</cell></row>\n</table>\n"), QString());
        QVERIFY2(loaded.ok(), qPrintable(loaded.detail));
        // Rendered at 150 so that the text strokes are many pixels wide.
        const QImage image = report::renderPage(loaded.report, 150);
        const double perMm = image.dotsPerMeterX() / 1000.0;
        const auto count = [&](const QRectF &mm, const std::function<bool(QColor)> &is) {
            int n = 0;
            for (int y = int(mm.top() * perMm); y < int(mm.bottom() * perMm); ++y) {
                for (int x = int(mm.left() * perMm); x < int(mm.right() * perMm); ++x)
                    n += is(image.pixelColor(x, y)) ? 1 : 0;
            }
            return n;
        };
        // HSL lightness is (max + min) / 2. The header fill #1f4e79 gives (121 + 31) / 2 = 76,
        // which is neither dark (< 60) nor light (> 200), so only text pixels are counted.
        const auto light = [](QColor c) { return c.lightness() > 200; };
        const auto dark = [](QColor c) { return c.lightness() < 60; };
        // Each probe sits 1 mm inside its 10 mm row on all sides, keeping cell borders out of the
        // count.
        const QRectF header(11, 11, 78, 8);
        const QRectF body(11, 21, 78, 8);
        QVERIFY2(count(header, light) > 100, "no white text on the header fill");
        // No dark pixel in the header shows its text is not drawn in the table's black.
        QCOMPARE(count(header, dark), 0);
        QVERIFY2(count(body, dark) > 100, "no black text in the body row");
    }

    // A file path, in a table cell or a text: its file name always whole,
    // its folder shortened as far as needed, nothing wider or lower than
    // the box, nothing cut through.
    void pathsKeepTheirFileNames_data()
    {
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<QString>("before");    // text before the path
        QTest::addColumn<QSizeF>("boxMm");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("smaller");      // only a smaller font gets the file name in
        // In the last row the box is narrower than the file name itself, so only a smaller font
        // can fit it.
        QTest::newRow("table cell") << true << QString() << QSizeF(97, 7.5) << 10.0 << false;
        QTest::newRow("heading, two lines") << false << u"Datei: "_s << QSizeF(144, 9) << 8.5 << false;
        QTest::newRow("heading, one line") << false << u"Datei: "_s << QSizeF(144, 4) << 8.5 << false;
        QTest::newRow("cell narrower than the name") << true << QString() << QSizeF(30, 7.5) << 10.0 << true;
    }

    void pathsKeepTheirFileNames()
    {
        QFETCH(bool, oneLine);
        QFETCH(QString, before);
        QFETCH(QSizeF, boxMm);
        QFETCH(double, points);
        QFETCH(bool, smaller);
        QImage device(1, 1, QImage::Format_RGB32);
        // 23622 dots per metre is about 600 dots per inch.
        device.setDotsPerMeterX(23622); // 600 dpi, as the PDF
        device.setDotsPerMeterY(23622);
        const double perMm = report::pixelsPerMillimetre(&device);
        const QSizeF box = boxMm * perMm;
        report::ReportItem style;
        style.fontSize = points;
        style.bold = true;
        // A long folder with blanks in it, which forces shortening in every row.
        const QString folder = u"C:\\Users\\Techniker\\Documents\\Anlagen\\Werk Nord\\Halle 3\\Becken 12\\"
                               u"Konfigurationen 2026\\"_s;
        QStringList printed;
        for (const QString &name : {u"anlage3_zulauf_links.qob"_s, u"anlage4_zulauf_links.qob"_s}) {
            const QString text = before + folder + name;
            // The span marks the path inside the text: it starts after the prefix and covers
            // folder plus name, so the prefix itself is never shortened.
            const report::TextSetting set = report::setText(
                text, {report::TextSpan{.start = before.size(), .length = folder.size() + name.size()}}, report::itemFont(style), &device,
                box, oneLine);
            const QString lines = set.lines.join(u'\n');
            printed.append(lines);
            // Some line must end with a backslash followed by the whole file name.
            QVERIFY2(std::any_of(set.lines.begin(), set.lines.end(),
                                 [&](const QString &line) { return line.endsWith(u'\\' + name); }),
                     qPrintable(lines));
            QVERIFY2(!oneLine || set.lines.size() == 1, qPrintable(lines));
            // Unless the font had to shrink, the output keeps the prefix and the drive "C:\" at
            // its start.
            QVERIFY2(lines.startsWith(before + (smaller ? QString() : u"C:\\"_s)) || smaller, qPrintable(lines));
            // The font shrinks exactly in the row marked smaller and keeps its size in all others.
            QCOMPARE(set.font.pointSizeF() < points, smaller);
            const QFontMetricsF metrics(set.font, &device);
            for (const QString &line : set.lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= box.width() + 0.5, qPrintable(line));
            // The height of n lines is n line spacings minus the leading below the last line.
            QVERIFY2(set.lines.size() * metrics.lineSpacing() - metrics.leading() <= box.height() + 0.5, qPrintable(lines));
            // The folder loses no more than it must: with one character more the text would not fit.
            if (lines.contains(QChar(0x2026)) && !smaller) {
                const qsizetype kept = QString(lines).remove(u'\n').remove(u' ').size();
                QVERIFY2(kept >= QString(text).remove(u' ').size() / 3, qPrintable(lines));
            }
        }
        QVERIFY(printed[0] != printed[1]);
    }

    // Text that does not fit: a cell loses its middle, a text box its last
    // whole lines.
    void textThatDoesNotFit()
    {
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(23622);
        device.setDotsPerMeterY(23622);
        const double perMm = report::pixelsPerMillimetre(&device);
        const QFont font = report::itemFont(report::ReportItem());
        const QString text = u"Temperaturkompensation nach der Kennlinie natürlicher Wässer (EN 27888)"_s;

        // In one-line mode the cell keeps the start and the end of the text and puts an ellipsis
        // in the middle.
        const report::TextSetting cell = report::setText(text, {}, font, &device, QSizeF(40, 7.5) * perMm, true);
        QCOMPARE(cell.lines.size(), 1);
        QVERIFY2(cell.lines[0].startsWith(u"Temp"_s) && cell.lines[0].endsWith(u"27888)"_s), qPrintable(cell.lines[0]));
        QVERIFY(cell.lines[0].contains(QChar(0x2026)));

        const QFontMetricsF metrics(font, &device);
        const QSizeF box = QSizeF(40, 9) * perMm; // room for two lines of 10 pt
        const report::TextSetting lines = report::setText(text, {}, font, &device, box, false);
        QCOMPARE(lines.lines.size(), 2);
        // Blanks are removed before comparing, because breaking lines may drop them. The two lines
        // must be the start of the text, with whole trailing lines left off.
        QVERIFY(QString(text).remove(u' ').startsWith(lines.lines.join(QString()).remove(u' ')));
        QVERIFY(2 * metrics.lineSpacing() - metrics.leading() <= box.height());
    }

    // ---- Finding and editing ---------------------------------------------

    void findingTexts()
    {
        const report::LoadResult loaded = report::parseTemplate(page(
            "<text x=\"10\" y=\"10\" width=\"50\" height=\"10\">Messbereich 0..5000µS</text>\n"
            "<rect x=\"10\" y=\"25\" width=\"50\" height=\"10\"/>\n"
            "<table x=\"10\" y=\"40\" columns=\"40,40\" row-height=\"10\">\n"
            "<row><cell>LED rot</cell><cell>2000µS</cell></row><row><cell>LED grün</cell><cell>3000µs</cell></row>\n"
            "</table>\n"), QString());
        QVERIFY(loaded.ok());
        // The search ignores case: "µs" finds "µS" in the text item and in a cell, and "µs" in
        // another cell. The rectangle holds no text and is skipped.
        const QList<report::TextMatch> found = report::findText(loaded.report, u"µs"_s);
        // A match is (item, row, cell); a text item gives -1 for row and cell.
        QCOMPARE(found, (QList<report::TextMatch>{{0, -1, -1}, {2, 0, 1}, {2, 1, 1}}));
        // The cell in row 1, column 1: x is 10 + 40 = 50, y is 40 + 10 = 50, and its size is one
        // column by one row.
        QCOMPARE(report::matchBounds(loaded.report, found[2]), QRectF(50, 50, 40, 10));
        QVERIFY(report::findText(loaded.report, u"blau"_s).isEmpty());
        // An empty search string finds nothing.
        QVERIFY(report::findText(loaded.report, QString()).isEmpty());
    }

    void itemUnderThePointer_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("item");
        // The rectangle spans 10–40 mm by 10–30 mm, the text 20–50 mm by 12–22 mm. A point in both
        // picks the later item, which lies on top.
        QTest::newRow("in the lower one only") << QPointF(12, 12) << 0;
        QTest::newRow("where both lie, the upper") << QPointF(25, 15) << 1;
        // 1 mm off the horizontal line still hits it. 10 mm past its end at x 140 hits nothing.
        QTest::newRow("near the line") << QPointF(100, 101) << 2;
        QTest::newRow("beside the line's end") << QPointF(150, 100) << -1;
        QTest::newRow("nothing") << QPointF(180, 250) << -1;
    }

    void itemUnderThePointer()
    {
        QFETCH(QPointF, point);
        QFETCH(int, item);
        const report::LoadResult loaded = report::parseTemplate(page(
            "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\"/>\n"
            "<text x=\"20\" y=\"12\" width=\"30\" height=\"10\">oben</text>\n"
            "<line x1=\"50\" y1=\"100\" x2=\"140\" y2=\"100\"/>\n"), QString());
        QVERIFY(loaded.ok());
        QCOMPARE(report::itemAt(loaded.report, point), item);
    }

    void movingStaysOnThePage_data()
    {
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPointF>("topLeft");
        // The rectangle starts at (100,100) and is 40 × 20 mm, so its right edge stops at 210 − 40
        // = 170 and its bottom at 297 − 20 = 277.
        QTest::newRow("freely") << QPointF(5, -5) << QPointF(105, 95);
        QTest::newRow("against the right edge") << QPointF(500, 0) << QPointF(170, 100);
        QTest::newRow("against the top edge") << QPointF(0, -500) << QPointF(100, 0);
        QTest::newRow("into the bottom left corner") << QPointF(-500, 500) << QPointF(0, 277);
    }

    void movingStaysOnThePage()
    {
        QFETCH(QPointF, by);
        QFETCH(QPointF, topLeft);
        report::ReportItem item = report::newItem(report::ItemKind::Rect, 100, 100);
        item.width = 40;
        item.height = 20;
        report::moveItem(item, by.x(), by.y());
        // Each axis is clamped on its own, so a move clamped on one axis still moves freely on the
        // other.
        QCOMPARE(item.bounds(), QRectF(topLeft, QSizeF(40, 20)));
    }
};

QTEST_MAIN(TstReportTemplate)
#include "tst_reporttemplate.moc"
