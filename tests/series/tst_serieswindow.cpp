// "Serie" end to end: the menu entry, the window, the real reader thread and
// the simulated transmitter playing a series; the records are the shipped
// template's pages as PDF, the loop check runs in its own window.

#include "app/windowfixture.h"
#include "i18n/formtexts.h"
#include "testing/accessibility.h"
#include "testing/files.h"

#include "configfile/configfile.h"
#include "device/simulatoroptions.h"
#include "i18n/languageswitch.h"
#include "i18n/poreader.h"
#include "journal/journal.h"
#include "loopcheck/loopcheckwindow.h"
#include "series/serieswindow.h"
#include "ui_loopcheckwindow.h"
#include "ui_serieswindow.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::series::Result;
using Stage = tavix::series::SeriesRun::Stage;

namespace {

constexpr char Program[] = "Tavix-2xAnalog";

QStringList catalogues()
{
    const QDir dir(QStringLiteral(TAVIX_SHIPPED_LANGUAGES));
    QStringList files;
    for (const QString &name : dir.entryList({u"*.po"_s}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

struct Series
{
    WindowFixture f;
    SeriesWindow *window = nullptr;
    Ui::SeriesWindow *ui = nullptr;
    QStringList messages;

    // The program on a simulated series of `count` devices, the window open
    // from the menu, the records going to a scratch folder.
    bool open(int count)
    {
        if (count > 0) {
            std::vector<tavix::device::SimulatedTransmitter::SeriesDevice> devices;
            for (int i = 1; i <= count; ++i)
                devices.push_back({tavix::device::seriesSerial(i).toStdWString(), false, false});
            f.device.setSeries(std::move(devices));
        }
        if (!f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), u"reports"_s) || !showAndConnect(f, true))
            return false;
        f.ui()->Serie1->trigger();
        window = f.windows->seriesWindow();
        ui = window->form();
        tavix::Prompts answers;
        answers.showMessage = [this](const QString &text) { messages << text; };
        answers.confirm = [](const QString &, const QString &) { return true; };
        window->setPrompts(answers);
        QDir(f.dir.path()).mkpath(u"records"_s);
        ui->Ordner->setText(QDir::toNativeSeparators(folder()));
        ui->Techniker->setText(u"Anna Berg"_s);
        return QTest::qWaitForWindowExposed(window);
    }

    QString folder() const { return f.dir.filePath(u"records"_s); }

    // As a barcode scanner does: the characters, then Enter. No click.
    void scan(const QString &tag)
    {
        QTest::keyClicks(ui->Messstelle, tag);
        QTest::keyClick(ui->Messstelle, Qt::Key_Return);
    }

    bool deviceEnded()
    {
        return QTest::qWaitFor([this] {
            const Stage stage = window->run().stage();
            return stage == Stage::Tag || stage == Stage::Finished;
        }, 8000);
    }

    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < ui->Tabelle->columnCount(); ++c)
            cells << ui->Tabelle->item(r, c)->text();
        return cells;
    }
};

} // namespace

class TstSeriesWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        tavix::i18n::SetDefaultLang(QString(), {}, Program);
    }

    // A scanner's tag and Enter start the device without a click; the
    // simulation's control brings the next; the records are PDF pages; the
    // summary is written when the count is reached; live polling is off
    // while the series runs and back afterwards.
    void scannerDrivesTheSeries()
    {
        Series s;
        QVERIFY(s.open(2));
        TForm1 *form = s.f.form1();
        form->setLivePolling(true);
        s.ui->Anzahl->setValue(2);
        QVERIFY(!s.ui->Messstelle->isEnabled());
        // Polling as it stands right after each confirmed write, before the read-back.
        QList<bool> pollingAfterWrite;
        QObject::connect(&form->deviceLink(), &tavix::device::DeviceLink::transferFinished, form,
                         [&pollingAfterWrite, form] { pollingAfterWrite << form->livePolling(); });
        s.ui->BtnStart->click();
        QVERIFY(s.messages.isEmpty());
        QVERIFY(!form->livePolling());
        QVERIFY(s.ui->Messstelle->isEnabled());
        QVERIFY(!s.ui->GB_Einrichtung->isEnabled());

        s.scan(u"FT-101"_s);
        QVERIFY(s.deviceEnded());
        QCOMPARE(s.ui->LblFortschritt->text(), u"1 von 2"_s);
        QVERIFY(readsAloud(s.ui->LblFortschritt, u"1 von 2"_s));
        QCOMPARE(s.row(0), (QStringList{u"FT-101"_s, u"SIM-S001"_s, u"0x5084"_s, u"bestanden"_s,
                                        u"nicht vorgesehen"_s, u"FT-101_%1.pdf"_s.arg(QDate::currentDate().toString(Qt::ISODate)),
                                        u"in Ordnung"_s}));
        QCOMPARE(s.ui->LblAnweisung->text(), u"FT-101: in Ordnung.\nGerät abziehen und das nächste anstecken."_s);
        QVERIFY(readsAloud(s.ui->LblAnweisung, s.ui->LblAnweisung->text()));
        QVERIFY(!form->livePolling()); // the write's end did not switch it on

        QVERIFY(s.ui->BtnSimulation->isVisible());
        s.ui->BtnSimulation->click();
        s.scan(u"FT-102"_s);
        QVERIFY(s.deviceEnded());
        QCOMPARE(s.window->run().stage(), Stage::Finished);
        QCOMPARE(s.row(1)[6], u"in Ordnung"_s);
        QCOMPARE(pollingAfterWrite, (QList<bool>{false, false}));
        QVERIFY(form->livePolling());
        QVERIFY(s.ui->GB_Einrichtung->isEnabled());
        QVERIFY(s.ui->LblUebersicht->text().startsWith(u"Übersicht: "_s));

        const QString date = QDate::currentDate().toString(Qt::ISODate);
        const QStringList files = QDir(s.folder()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{u"FT-101_%1.pdf"_s.arg(date), u"FT-102_%1.pdf"_s.arg(date),
                                     u"Serie_%1.csv"_s.arg(date)}));
        for (const QString &name : files.mid(0, 2))
            QVERIFY(fileBytes(QDir(s.folder()).filePath(name)).startsWith("%PDF-"));

        // The journal holds the commissioning of both, with tag and serial.
        QStringList commissioned;
        for (const tavix::journal::JournalRecord &r : s.f.windows->journal().journal().entries()) {
            if (r.entry.action == tavix::journal::Action::Commission)
                commissioned << r.entry.tag + u' ' + r.entry.serial;
        }
        QCOMPARE(commissioned, (QStringList{u"FT-101 SIM-S001"_s, u"FT-102 SIM-S002"_s}));

        // The last device is out: the simulation says there is no further one.
        s.ui->BtnSimulation->click();
        QCOMPARE(s.messages, QStringList{u"Die simulierte Serie hat kein weiteres Gerät."_s});
    }

    // The simulation's control is there only when the simulated transmitter
    // plays a series.
    void simulationControlOnlyWithTheSimulatedSeries_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a simulated series") << 3 << true;
        QTest::newRow("the simulator without a series") << 0 << false;
    }

    void simulationControlOnlyWithTheSimulatedSeries()
    {
        QFETCH(int, devices);
        QFETCH(bool, shown);
        Series s;
        if (devices == 0)
            s.f.device.setSerialNumber(L"SIM-0001");
        QVERIFY(s.open(devices));
        QCOMPARE(s.ui->BtnSimulation->isVisible(), shown);
    }

    // With a loop check, its window opens for each device with the series'
    // technician; passed, the device is recorded; closed unstarted, the
    // device fails and nothing stays forced.
    void loopCheckInItsWindow()
    {
        Series s;
        QVERIFY(s.open(2));
        s.ui->CB_Schleifentest->setChecked(true);
        s.ui->BtnStart->click();
        s.scan(u"AT-1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(s.window->run().stage() != Stage::Write && s.window->run().stage() != Stage::ReadBack, 5000);
        QVERIFY2(s.window->run().stage() == Stage::LoopCheck, qPrintable(s.ui->LblAnweisung->text()));
        LoopCheckWindow *check = s.f.windows->loopCheckWindow();
        QTRY_VERIFY_WITH_TIMEOUT(check->isVisible(), 5000);
        QCOMPARE(s.window->run().stage(), Stage::LoopCheck);
        QCOMPARE(check->form()->Techniker->text(), u"Anna Berg"_s);
        check->form()->Einschwingzeit->setValue(0);
        check->form()->BtnStart->click();
        for (int point = 0; point < 5; ++point) {
            QVERIFY(QTest::qWaitFor([check] { return check->state() == LoopCheckWindow::State::Reading; }, 5000));
            QLineEdit *const fields[2] = {check->form()->Messwert1, check->form()->Messwert2};
            for (int o = 0; o < 2; ++o) {
                if (fields[o]->isEnabled())
                    fields[o]->setText(QString::number(*s.f.device.outputCurrent(o + 1), 'f', 3).replace(u'.', u','));
            }
            check->form()->BtnWeiter->click();
        }
        QVERIFY(s.deviceEnded());
        QCOMPARE(s.row(0)[4], u"bestanden"_s);
        QCOMPARE(s.row(0)[6], u"in Ordnung"_s);
        QCOMPARE(s.f.device.outputTestCurrent(), std::nullopt);
        check->close();

        s.ui->BtnSimulation->click();
        s.scan(u"AT-2"_s);
        QTRY_VERIFY_WITH_TIMEOUT(check->isVisible(), 5000);
        check->close();
        QVERIFY(s.deviceEnded());
        QCOMPARE(s.row(1)[4], u"fehlgeschlagen"_s);
        QCOMPARE(s.row(1)[6], u"Fehler: Schleifentest abgebrochen oder unvollständig"_s);
        QCOMPARE(s.row(1)[5], u"AT-2_%1.pdf"_s.arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(s.f.device.outputTestCurrent(), std::nullopt);
    }

    // A file refused by "Öffnen" is refused here with the same message.
    void refusedFile()
    {
        Series s;
        QVERIFY(s.open(1));
        const QString path = s.f.dir.filePath(u"other.qob"_s);
        QVERIFY(writeFile(path, "[Prog]\r\nType=SomethingElse\r\n"));
        s.ui->Datei->setText(QDir::toNativeSeparators(path));
        s.ui->RB_Datei->setChecked(true);
        s.ui->BtnStart->click();
        QCOMPARE(s.messages, QStringList{u"Nicht unterstütztes Gerät SomethingElse"_s});
        QCOMPARE(s.window->run().stage(), Stage::Idle);
    }

    // A file whose values the screen would clamp is not written to a device
    // as it stands: the technician opens it and checks first.
    void aFileTheScreenWouldChange()
    {
        Series s;
        QVERIFY(s.open(1));
        const QString path = s.f.dir.filePath(u"zu-weit.qob"_s);
        tavix::DeviceConfig beyond;
        beyond.redTo = 9000; // beyond "5.000µS"
        QVERIFY(tavix::configfile::saveConfiguration(path, u"1.0.0.8"_s, beyond).ok());
        s.ui->Datei->setText(QDir::toNativeSeparators(path));
        s.ui->RB_Datei->setChecked(true);
        s.ui->BtnStart->click();
        QCOMPARE(s.messages, QStringList{u"Die Datei enthält Werte, die der Bildschirm beim Öffnen ändern würde: LED rot. "
                                         "Öffnen Sie sie mit „Öffnen“, prüfen Sie die Werte und starten Sie die Serie "
                                         "mit der Konfiguration des Bildschirms."_s});
        QCOMPARE(s.window->run().stage(), Stage::Idle);
    }

    // Every text of the window is translated in each shipped catalogue; a
    // switch re-labels it at once.
    void textsInEveryLanguage()
    {
        Series s;
        RecordingTranslator recorder([](QByteArrayView context) { return context == "SeriesWindow"; });
        QCoreApplication::installTranslator(&recorder);
        QVERIFY(s.open(1));
        QCoreApplication::removeTranslator(&recorder);
        QVERIFY(recorder.texts.contains({u"SeriesWindow"_s, u"Serie &starten"_s}));
        for (const QString &file : catalogues()) {
            const tavix::i18n::PoCatalogue po = tavix::i18n::readPoFile(file);
            QVERIFY2(po.isComplete(), qPrintable(po.error));
            const QStringList missing = untranslatedFormTexts(po, recorder.texts);
            QVERIFY2(missing.isEmpty(), qPrintable(file + u" lacks:\n"_s + missing.join(u"\n\n"_s)));
        }
        s.ui->BtnStart->click();
        tavix::i18n::SetDefaultLang(u"en"_s, catalogues(), Program);
        QCOMPARE(s.ui->BtnBeenden->text(), u"&End series"_s);
        QCOMPARE(s.ui->LblAnweisung->text(), u"Type or scan the measuring point of the next device."_s);
        QCOMPARE(s.f.ui()->Serie1->text(), u"&Series…"_s);
        tavix::i18n::SetDefaultLang(u"fr"_s, catalogues(), Program);
        QCOMPARE(s.ui->BtnBeenden->text(), u"&Terminer la série"_s);
    }
};

QTEST_MAIN(TstSeriesWindow)
#include "tst_serieswindow.moc"
