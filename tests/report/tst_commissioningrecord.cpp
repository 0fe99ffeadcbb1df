// The printed record of a commissioning, reached as a technician reaches it:
// save, write, a measurement, a loop check, then "Drucken" and the PDF. Then
// what the record says once the screen, the device or the connection change.

#include "app/commissioning.h"
#include "app/numbertext.h"
#include "configfile/configfile.h"
#include "device/wireformat.h"
#include "journal/journal.h"
#include "report/frpreview.h"
#include "report/frreport.h"
#include "ui_frpreview.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Record
{
    WindowFixture f;
    QString file;

    // "Drucken": the values the page was prepared with.
    QHash<QString, QString> print()
    {
        f.ui()->BtnDrucken->click();
        QHash<QString, QString> values;
        for (const auto &[name, value] : f.form1()->reportComponent()->preparedReport().values)
            values.insert(name, value);
        f.form1()->reportComponent()->preview()->close();
        return values;
    }
};

[[maybe_unused]] QString tool(const QString &name, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(name), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

class TstCommissioningRecord : public QObject
{
    Q_OBJECT

private slots:
    void theRecordOfACommissioning()
    {
        Record r;
        QVERIFY(r.f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), u"languages"_s));
        QVERIFY(r.f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), u"reports"_s));
        // Output 1 reads 16 µA high: within the tolerance, and seen on paper.
        r.f.device.setOutputFault(1, {0.016, 1.0, std::nullopt});
        r.f.device.setSerialNumber(L"T2A-0815");
        QVERIFY(QDir(r.f.dir.path()).mkpath(u"Anlagen/Werk Nord"_s));
        r.file = r.f.dir.filePath(u"Anlagen/Werk Nord/anlage3_zulauf_links.qob"_s);
        QVERIFY(commission(r.f, r.file, u"Anna Berg"_s));
        TForm1 *form = r.f.form1();
        const quint16 crc = tavix::wire::configBlockFrom(form->settings().read()).crc();
        QCOMPARE(form->deviceLink().knowledge().block()->crc(), crc);

        QFile saved(r.file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha256).toHex());
        const QString range = r.f.ui()->CB_Messbereich->currentText();
        const QString unit = range.right(2);

        QHash<QString, QString> v = r.print();
        QCOMPARE(v[u"USB_Geraet"_s], u"QOB (simulated) Tavix-2xAnalog (simulated) S/N T2A-0815"_s);
        QCOMPARE(v[u"Konfig_CRC"_s], tavix::checksumText(crc));
        QVERIFY2(v[u"Konfig_Stand"_s].startsWith(u"geschrieben am "_s), qPrintable(v[u"Konfig_Stand"_s]));
        QVERIFY2(v[u"Konfig_Stand"_s].contains(u", durch Messung bestätigt um "_s), qPrintable(v[u"Konfig_Stand"_s]));
        QCOMPARE(v[u"Datei_SHA256"_s], sha.left(16));
        // The journal's newest line as it lies in the file, hashed here.
        QFile journalFile(r.f.journalPath());
        QVERIFY(journalFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> journalLines = journalFile.readAll().trimmed().split('\n');
        QCOMPARE(v[u"Journal_Stand"_s],
                 u"Eintrag %1 · %2"_s.arg(journalLines.size())
                     .arg(QString::fromLatin1(QCryptographicHash::hash(journalLines.last(), QCryptographicHash::Sha256).toHex().left(16))));
        QCOMPARE(v[u"Analog1_Skala"_s], u"4 mA = 0 %1/cm, 20 mA = %2 %1/cm"_s.arg(unit, range.chopped(2)));
        QCOMPARE(v[u"Analog2_Skala"_s], u"0 mA = 0 °C, 20 mA = 100 °C"_s);
        QVERIFY2(v[u"Druckdatum"_s].startsWith(QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat)),
                 qPrintable(v[u"Druckdatum"_s]));
        QVERIFY2(v[u"Schleifentest"_s].startsWith(u"Bestanden · Techniker: Anna Berg · Toleranz: 0,5 % der Spanne · "_s),
                 qPrintable(v[u"Schleifentest"_s]));
        QVERIFY2(v[u"Schleifentest"_s].endsWith(u" · Konfiguration "_s + tavix::checksumText(crc)),
                 qPrintable(v[u"Schleifentest"_s]));
        // Both outputs' points: 0, 5, 10, 15, 20 mA and 4, 8, 12, 16, 20 mA.
        const QStringList table = v[u"Schleifentest_Tabelle"_s].split(u'\n');
        QCOMPARE(table.size(), 2 + 9);
        QVERIFY2(table[0].contains(u"Ausgang 1 (4..20mA)"_s) && table[0].contains(u"Ausgang 2 (0..20mA)"_s),
                 qPrintable(table[0]));
        QCOMPARE(table[2].simplified(), u"0 mA – 0 mA +0,00 % in Ordnung"_s);
        QCOMPARE(table[3].simplified(), u"4 mA 4,016 mA +0,10 % in Ordnung –"_s);
        QCOMPARE(table[10].simplified(), u"20 mA 20,016 mA +0,10 % in Ordnung 20 mA +0,00 % in Ordnung"_s);
        // The columns line up for a fixed-width font.
        const qsizetype verdictColumn = table[1].indexOf(u"Ergebnis"_s);
        QCOMPARE(table[10].indexOf(u"in Ordnung"_s), verdictColumn);

        // The PDF: offered under the file's name and the date, titled as the report.
        r.f.ui()->BtnDrucken->click();
        TfrReport *report = form->reportComponent();
        QString suggested;
        const QString pdf = r.f.dir.filePath(u"bericht.pdf"_s);
        report->askFilePath = [&](QWidget *, TfrReport::FileKind, const QString &, const QString &suggestion) {
            suggested = suggestion;
            return pdf;
        };
        report->preview()->form()->BtnPdf->click();
        QCOMPARE(suggested, u"anlage3_zulauf_links_%1.pdf"_s.arg(QDate::currentDate().toString(Qt::ISODate)));
#ifndef Q_OS_WIN // poppler runs on the Linux side: report_pdf_under_wine reads the Windows program's record
        QVERIFY2(!QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty(), "pdfinfo (poppler-utils) reads the PDF");
        QVERIFY2(tool(u"pdfinfo"_s, {pdf}).contains(u"Title:           Tavix-2x Analog · Konfigurationsbericht\n"_s),
                 qPrintable(tool(u"pdfinfo"_s, {pdf})));
        const QString text = tool(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        for (const QString &expected : {sha.left(16), tavix::checksumText(crc), u"Anna Berg"_s, u"4,016 mA"_s,
                                        u"0 °C, 20 mA = 100 °C"_s, u"geschrieben am"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
#endif
        report->preview()->close();

        // An edit: the screen is no longer what the device and the file hold.
        const double coefficient = r.f.ui()->SE_TK_LIN->value();
        r.f.ui()->SE_TK_LIN->setValue(coefficient + 0.5);
        v = r.print();
        QCOMPARE(v[u"Konfig_Stand"_s], u"nicht auf dem Gerät"_s);
        QCOMPARE(v[u"Datei_SHA256"_s], sha.left(16) + u" (die Einstellungen wurden seitdem geändert)"_s);
        QVERIFY2(v[u"Schleifentest"_s].endsWith(u" (nicht die gedruckte)"_s), qPrintable(v[u"Schleifentest"_s]));

        // Unplugged and back as it was: what was written stays written.
        r.f.ui()->SE_TK_LIN->setValue(coefficient);
        r.f.device.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!form->easyHID()->IsConnected(), 5000);
        v = r.print();
        QCOMPARE(v[u"USB_Geraet"_s], u"nicht verbunden"_s);
        QCOMPARE(v[u"Schleifentest"_s], u"nicht verbunden"_s);
        QCOMPARE(v[u"Schleifentest_Tabelle"_s], QString());
        QVERIFY2(v[u"Konfig_Stand"_s].startsWith(u"geschrieben am "_s), qPrintable(v[u"Konfig_Stand"_s]));

        // Plugged in again it may be another device: only its own answers count.
        form->StopLivePolling();
        r.f.device.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(form->easyHID()->IsConnected(), 5000);
        QCOMPARE(r.print()[u"Konfig_Stand"_s], u"nicht auf dem Gerät"_s);
        form->setLivePolling(true);
        QTRY_VERIFY_WITH_TIMEOUT(r.print()[u"Konfig_Stand"_s].startsWith(
                                     u"durch die Prüfsumme der Messung bestätigt am "_s),
                                 5000);

        // Read from the device: no file any more.
        r.f.ui()->BtnLesen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!r.f.windows->form2()->isVisible(), 5000);
        v = r.print();
        QVERIFY2(v[u"Konfig_Stand"_s].startsWith(u"gelesen am "_s), qPrintable(v[u"Konfig_Stand"_s]));
        QCOMPARE(v[u"Datei_SHA256"_s], u"keine Datei"_s);
    }

    // Two transmitters of one type: a loop check is printed only on the
    // record of the device it was made with. A serial number tells devices
    // apart across connections; without one only a check of this connection
    // counts, and the record says the device cannot be told apart.
    void aLoopCheckBelongsToItsDevice_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two serial numbers") << u"T2A-0815"_s << u"T2A-4711"_s;
        QTest::newRow("no serial numbers") << QString() << QString();
    }

    void aLoopCheckBelongsToItsDevice()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Record r;
        QVERIFY(r.f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), u"reports"_s));
        r.f.device.setSerialNumber(first.toStdWString());
        QVERIFY(commission(r.f, r.f.dir.filePath(u"anlage.qob"_s), u"Anna Berg"_s));
        TForm1 *form = r.f.form1();
        form->StopLivePolling();
        const QString checked = r.print()[u"Schleifentest"_s];
        QVERIFY2(checked.startsWith(u"Bestanden · Techniker: Anna Berg"_s), qPrintable(checked));
        const auto entries = r.f.windows->journal().journal().entries();
        QCOMPARE(entries.last().entry.action, tavix::journal::Action::LoopCheck);
        QCOMPARE(entries.last().entry.serial, first);

        const auto reconnect = [&](const QString &serial) {
            r.f.device.unplug();
            QTRY_VERIFY_WITH_TIMEOUT(!form->easyHID()->IsConnected(), 5000);
            r.f.device.setSerialNumber(serial.toStdWString());
            r.f.device.plugIn();
            QTRY_VERIFY_WITH_TIMEOUT(form->easyHID()->IsConnected(), 5000);
        };
        reconnect(second); // the other device, same strings, same configuration
        QHash<QString, QString> v = r.print();
        QCOMPARE(v[u"Schleifentest"_s], u"kein Schleifentest mit diesem Gerät"_s);
        QCOMPARE(v[u"Schleifentest_Tabelle"_s], QString());
        QCOMPARE(v[u"USB_Geraet"_s],
                 second.isEmpty()
                     ? u"QOB (simulated) Tavix-2xAnalog (simulated) (ohne Seriennummer, nicht unterscheidbar)"_s
                     : u"QOB (simulated) Tavix-2xAnalog (simulated) S/N "_s + second);

        reconnect(first); // the first device again
        v = r.print();
        if (first.isEmpty())
            QCOMPARE(v[u"Schleifentest"_s], u"kein Schleifentest mit diesem Gerät"_s);
        else
            QCOMPARE(v[u"Schleifentest"_s], checked);
    }

    // The file's hash stands for the screen only while the screen holds the
    // file's own values: one the range clamped on opening does not.
    void aFileAsItWasOpened_data()
    {
        QTest::addColumn<double>("redTo");
        QTest::addColumn<QString>("expectedSuffix");
        QTest::newRow("within the range") << 4000.0 << QString();
        QTest::newRow("red LED's maximum clamped to 5.000") << 9000.0 << u" (die Einstellungen wurden seitdem geändert)"_s;
    }

    void aFileAsItWasOpened()
    {
        QFETCH(double, redTo);
        QFETCH(QString, expectedSuffix);
        Record r;
        QVERIFY(r.f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), u"reports"_s));
        tavix::DeviceConfig config; // range 5, "5.000µS"
        config.redTo = redTo;
        r.file = r.f.dir.filePath(u"becken.qob"_s);
        QVERIFY(tavix::configfile::saveConfiguration(r.file, u"1.0.0.8"_s, config).ok());
        QFile saved(r.file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha256).toHex());

        QVERIFY(showAndConnect(r.f));
        r.f.form1()->setPrompts({.askFilePath = [&](const TForm1::FileQuestion &) { return r.file; },
                                 .showMessage = [](const QString &) {}});
        r.f.ui()->ffnen1->trigger();
        QCOMPARE(r.f.ui()->FloatSpinEdit_r_max->value(), std::min(redTo, 5000.0));
        QCOMPARE(r.print()[u"Datei_SHA256"_s], sha.left(16) + expectedSuffix);
    }
};

QTEST_MAIN(TstCommissioningRecord)
#include "tst_commissioningrecord.moc"
