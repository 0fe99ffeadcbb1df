// The series run without a window: the real reader thread, the simulated
// transmitter playing a series, a journal in a scratch folder. The record is
// a stand-in here (its PDF is the window suite's business); what counts is
// which device gets written, read back, recorded and journaled, and what the
// folder holds afterwards.

#include "device/devicelink.h"
#include "device/reporttesting.h"
#include "device/simulatedtransmitter.h"
#include "device/simulatoroptions.h"
#include "journal/journalrecorder.h"
#include "series/seriesrun.h"
#include "testing/files.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::DeviceLink;
using tavix::device::SimulatedTransmitter;
using tavix::series::Check;
using tavix::series::DeviceRow;
using tavix::series::Result;
using tavix::series::SeriesRun;
using Stage = SeriesRun::Stage;
namespace wire = tavix::wire;

namespace {

// Every setup gets this same day, so each record and summary name carries one date and the
// expected file names below can be spelled out literally.
const QDate Day(2026, 12, 18);

// The configuration every device of these series gets: range 7, linear
// compensation 2,5 %, output 2 at 4..20 mA.
tavix::DeviceConfig seriesConfig()
{
    // Starts from startConfig and changes only these fields; the block the passing devices end up
    // holding is compared with configBlockFrom of this same function.
    tavix::DeviceConfig c = startConfig();
    c.rangeIndex = 7;
    c.derived = tavix::RangeDerived{1000, 1, 1000, QStringLiteral("µS"), 0.5};
    // Natural compensation is switched off as linear is switched on, so the configuration selects
    // linear compensation alone.
    c.compNatural = false;
    c.compLinear = true;
    c.linearCoefficient = 2.5;
    c.redFrom = 200;
    c.redTo = 900;
    c.greenFrom = 0;
    c.greenTo = 500;
    c.analog2Signal = 1;
    return c;
}

// Holds one test's world: scratch folder, simulated transmitter, link with its reader thread,
// journal and run. The members are declared in this order so the run is destroyed first, before
// the journal, link and device it refers to, and the folder last.
struct Bench
{
    QTemporaryDir dir;
    SimulatedTransmitter device{true};
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<tavix::journal::JournalRecorder> journal;
    std::unique_ptr<SeriesRun> run;
    // Filled by the confirm hook, one entry per question in the order asked; tests count it to see
    // whether and when the run asked.
    QStringList questions;   // what the run asked
    // Read at the moment confirm is called, so a test sets it before the step that makes the run
    // ask.
    bool answer = true;      // how the technician answers
    // Counts calls of the startLoopCheck hook.
    int loopChecksStarted = 0;
    // Counts calls of the abandonLoopCheck hook; loopCheckDecides expects 1 only when the device
    // is unplugged during the check.
    int loopChecksAbandoned = 0;

    explicit Bench(std::vector<SimulatedTransmitter::SeriesDevice> series, std::wstring serial = L"SIM-0001")
    {
        // With no series, the simulator is a single transmitter with the given serial; otherwise
        // it plays the listed devices, and presentNextDevice moves to the next one.
        if (series.empty())
            device.setSerialNumber(serial);
        else
            device.setSeries(std::move(series));
        // The records folder must exist before start, because the run refuses a folder that is not
        // there (see refusesAMissingFolder).
        QDir(dir.path()).mkpath(u"records"_s);
        // The link's file path lies inside this bench's temporary directory, so each test gets its
        // own.
        link = std::make_unique<DeviceLink>(device, dir.filePath(u"outputs-forced.json"_s));
        journal = std::make_unique<tavix::journal::JournalRecorder>(dir.filePath(u"journal/journal.jsonl"_s));
        SeriesRun::Hooks hooks;
        // Records the question and answers with the current value of answer; the second argument
        // is ignored.
        hooks.confirm = [this](const QString &question, const QString &) {
            questions << question;
            return answer;
        };
        // The check always starts, so the run then waits for loopCheckEnded or an unplug.
        hooks.startLoopCheck = [this] {
            ++loopChecksStarted;
            return true;
        };
        hooks.abandonLoopCheck = [this] { ++loopChecksAbandoned; };
        // The record's bytes are plain text of tag, serial and result text, so a test can compare
        // a file byte for byte and hash the same bytes for the journal check.
        hooks.makeRecord = [](const DeviceRow &row, const tavix::device::DeviceIdentity &device, QString *) {
            return u"%PDF-stand-in %1 %2 %3"_s.arg(row.tag, device.serial, tavix::series::resultText(row)).toUtf8();
        };
        // The hooks capture this, so the bench must outlive the run, which the member order
        // ensures.
        run = std::make_unique<SeriesRun>(*link, journal.get(), std::move(hooks));
        // The reader thread starts only once the run exists; connected() then waits for it to find
        // the device.
        link->start();
    }

    // Records and the summary are written here, the folder created by the constructor.
    QString folder() const { return dir.filePath(u"records"_s); }

    // Polls the link for up to 5 seconds; false when the reader never reports the device.
    bool connected() { return QTest::qWaitFor([this] { return link->isConnected(); }, 5000); }

    // Returns the run's refusal text, empty when the series started. A count of 0 leaves the end
    // to the technician (see endedByTheTechnician).
    QString start(int count, bool loopCheck = false)
    {
        SeriesRun::Setup setup;
        setup.config = seriesConfig();
        setup.folder = folder();
        setup.count = count;
        setup.loopCheck = loopCheck;
        setup.technician = u"Anna Berg"_s;
        setup.date = Day;
        return run->start(setup);
    }

    // The device's steps are over: the run asks for the next tag, or the series ended.
    bool deviceEnded()
    {
        // Both Tag and Finished mean the current device has no steps left; 8 seconds only bounds
        // the wait.
        return QTest::qWaitFor([this] { return run->stage() == Stage::Tag || run->stage() == Stage::Finished; }, 8000);
    }

    // Writes sent to the device so far.
    int writes() const
    {
        // Counts reports longer than three bytes whose second byte is 'B' and third 0x31; each
        // match adds its bool as 1, every other report adds 0.
        int n = 0;
        for (const QByteArray &r : device.writtenReports())
            n += r.size() > 3 && r[1] == 'B' && quint8(r[2]) == 0x31;
        return n;
    }

    QStringList recordFiles() const
    {
        // Sorted by name, which is why the expected lists put Serie_ after the FT- files and
        // before TT_.
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }
};

// Devices 1 to n with serials from seriesSerial and neither fault flag set.
std::vector<SimulatedTransmitter::SeriesDevice> plainSeries(int n)
{
    std::vector<SimulatedTransmitter::SeriesDevice> devices;
    for (int i = 1; i <= n; ++i)
        devices.push_back({tavix::device::seriesSerial(i).toStdWString(), false, false});
    return devices;
}

} // namespace

class TstSeriesRun : public QObject
{
    Q_OBJECT

private slots:
    // Five transmitters, the second keeps a byte wrong, the fourth is pulled
    // out while its write is on its way: each ends with its own outcome, the
    // others are recorded and journaled, and the summary says so exactly.
    void fiveDevicesTwoFaults()
    {
        // The series is built from the simulator's own option string, so parsing and fault
        // placement are checked together: device 2 gets the read-back fault, device 4 the unplug
        // on write.
        const tavix::device::SimulatorOptions options =
            tavix::device::parseSimulatorOptions(u"series:5,readbackfault=2,unplugwrite=4"_s);
        std::vector<SimulatedTransmitter::SeriesDevice> devices;
        // i counts from 1 like the option numbers, so i == readBackFault marks exactly the second
        // device.
        for (int i = 1; i <= options.seriesCount; ++i) {
            devices.push_back({tavix::device::seriesSerial(i).toStdWString(), i == options.readBackFault,
                               i == options.unplugOnWrite});
        }
        Bench b(std::move(devices));
        QVERIFY(b.connected());
        // An empty string means the run accepted the setup.
        QCOMPARE(b.start(5), QString());
        QCOMPARE(b.run->instruction(), u"Messstelle des nächsten Geräts eingeben oder scannen."_s);

        const QStringList tags{u"FT-101"_s, u"FT-102"_s, u"TT/103"_s, u"FT-104"_s, u"FT-105"_s};
        QStringList progress;
        for (int i = 0; i < tags.size(); ++i) {
            QVERIFY(b.run->enterTag(tags[i]));
            // Read right after the tag is taken, so it names the device now being worked on, from
            // "1 von 5" to "5 von 5".
            progress << b.run->progressText();
            QVERIFY2(b.deviceEnded(), qPrintable(b.run->instruction()));
            // After every device but the last the technician is told to swap; after the
            // unplug-on-write device the link may already be down, so either condition is
            // accepted.
            if (i + 1 < tags.size()) {
                QVERIFY(b.run->instruction().endsWith(u"Gerät abziehen und das nächste anstecken."_s)
                        || !b.link->isConnected());
                QVERIFY(b.device.presentNextDevice());
            }
        }
        QCOMPARE(progress, (QStringList{u"1 von 5"_s, u"2 von 5"_s, u"3 von 5"_s, u"4 von 5"_s, u"5 von 5"_s}));
        QCOMPARE(b.run->stage(), Stage::Finished);
        // Devices 1, 3 and 5 passed; 2 failed its read-back and 4 was pulled during the write.
        QCOMPARE(b.run->doneCount(), 3);
        QCOMPARE(b.run->failedCount(), 2);

        // The table, cell by cell.
        const QList<DeviceRow> &rows = b.run->rows();
        // A failed device still gets a row, so the table has all five.
        QCOMPARE(rows.size(), 5);
        QStringList table;
        for (const DeviceRow &row : rows)
            table << tavix::series::tableCells(row).join(u" | "_s);
        // TT/103 keeps its slash in the table; only its record's file name has it replaced by
        // windowsFileName, giving TT_103.
        QCOMPARE(table, (QStringList{
            u"FT-101 | SIM-S001 | 0x335C | bestanden | nicht vorgesehen | FT-101_2026-12-18.pdf | in Ordnung"_s,
            u"FT-102 | SIM-S002 | 0x335C | fehlgeschlagen | nicht vorgesehen | FT-102_2026-12-18.pdf | Fehler: rückgelesene Konfiguration weicht ab (Byte 15)"_s,
            u"TT/103 | SIM-S003 | 0x335C | bestanden | nicht vorgesehen | TT_103_2026-12-18.pdf | in Ordnung"_s,
            u"FT-104 | SIM-S004 | 0x335C | – | nicht vorgesehen | FT-104_2026-12-18.pdf | Fehler: Gerät beim Schreiben abgezogen"_s,
            u"FT-105 | SIM-S005 | 0x335C | bestanden | nicht vorgesehen | FT-105_2026-12-18.pdf | in Ordnung"_s}));

        // The folder: a record of each device, the failed ones saying so, and
        // the summary; nothing else.
        QCOMPARE(b.recordFiles(), (QStringList{u"FT-101_2026-12-18.pdf"_s, u"FT-102_2026-12-18.pdf"_s,
                                               u"FT-104_2026-12-18.pdf"_s, u"FT-105_2026-12-18.pdf"_s,
                                               u"Serie_2026-12-18.csv"_s, u"TT_103_2026-12-18.pdf"_s}));
        // The record's text ends with the result, so a failed device's record states why it
        // failed.
        QCOMPARE(fileBytes(b.folder() + u"/TT_103_2026-12-18.pdf"_s), u"%PDF-stand-in TT/103 SIM-S003 in Ordnung"_s.toUtf8());
        QCOMPARE(fileBytes(b.folder() + u"/FT-104_2026-12-18.pdf"_s),
                 u"%PDF-stand-in FT-104 SIM-S004 Fehler: Gerät beim Schreiben abgezogen"_s.toUtf8());
        // The summary sits in the records folder next to the records.
        QCOMPARE(b.run->summaryPath(), b.folder() + u"/Serie_2026-12-18.csv"_s);
        // Semicolon-separated, CRLF line ends, a header line and one line per device with the same
        // cells as the table.
        const QByteArray csv = "\xEF\xBB\xBF"
                               "Messstelle;Seriennummer;Prüfsumme;Rücklesen;Schleifentest;Bericht;Ergebnis\r\n"
                               "FT-101;SIM-S001;0x335C;bestanden;nicht vorgesehen;FT-101_2026-12-18.pdf;in Ordnung\r\n"
                               "FT-102;SIM-S002;0x335C;fehlgeschlagen;nicht vorgesehen;FT-102_2026-12-18.pdf;Fehler: rückgelesene Konfiguration weicht ab (Byte 15)\r\n"
                               "TT/103;SIM-S003;0x335C;bestanden;nicht vorgesehen;TT_103_2026-12-18.pdf;in Ordnung\r\n"
                               "FT-104;SIM-S004;0x335C;–;nicht vorgesehen;FT-104_2026-12-18.pdf;Fehler: Gerät beim Schreiben abgezogen\r\n"
                               "FT-105;SIM-S005;0x335C;bestanden;nicht vorgesehen;FT-105_2026-12-18.pdf;in Ordnung\r\n";
        // Compared byte for byte, including the bytes before the header and the line ends.
        QCOMPARE(fileBytes(b.run->summaryPath()), csv);

        // The journal: a commissioning entry with tag, serial and record for
        // each device that passed, and none for the others (their writes are
        // the program's journal wiring's, see the window suite).
        QStringList entries;
        // Each entry is reduced to action key, serial, tag and the record's file name, so the
        // folder part of the path does not matter.
        for (const auto &record : b.journal->journal().entries()) {
            const auto &e = record.entry;
            entries << u"%1 %2 %3 %4"_s.arg(tavix::journal::actionKey(e.action), e.serial, e.tag,
                                            QFileInfo(e.path).fileName());
        }
        QCOMPARE(entries, (QStringList{u"commission SIM-S001 FT-101 FT-101_2026-12-18.pdf"_s,
                                       u"commission SIM-S003 TT/103 TT_103_2026-12-18.pdf"_s,
                                       u"commission SIM-S005 FT-105 FT-105_2026-12-18.pdf"_s}));
        // The entry's hash is the record's: the paper can be matched to it.
        const auto last = b.journal->journal().entries().last().entry;
        // The journal holds the hash as hex text; the expected value hashes the exact bytes
        // makeRecord produces for FT-105, the last device that passed.
        QCOMPARE(last.sha256.toLatin1(),
                 QCryptographicHash::hash("%PDF-stand-in FT-105 SIM-S005 in Ordnung", QCryptographicHash::Sha256).toHex());
        // Matches the checksum the table shows in its checksum column.
        QCOMPARE(last.checksumAfter, std::optional<quint16>(0x335C));
        // The devices that passed hold the series' configuration.
        QCOMPARE(b.device.storedBlock(), wire::configBlockFrom(seriesConfig()));
    }

    // A device already written in this series is written again only when
    // the technician says so.
    void sameSerialTwiceAsks_data()
    {
        // One row refuses the second write and one agrees, from the same starting point.
        QTest::addColumn<bool>("answer");
        QTest::newRow("refused") << false;
        QTest::newRow("agreed") << true;
    }

    void sameSerialTwiceAsks()
    {
        QFETCH(bool, answer);
        // An empty series gives a single transmitter, T2A-4711, that can be unplugged and plugged
        // in again as the same device.
        Bench b({}, L"T2A-4711");
        QVERIFY(b.connected());
        // A count of 0 keeps the series open, so the run takes a second tag.
        QCOMPARE(b.start(0), QString());
        QVERIFY(b.run->enterTag(u"LT-1"_s));
        QVERIFY(b.deviceEnded());
        QCOMPARE(b.writes(), 1);
        // The first write of a serial is not questioned.
        QVERIFY(b.questions.isEmpty());

        // The same transmitter, out and in again.
        b.device.unplug();
        // Waits for the disconnect first, so the plug-in that follows is a fresh connection of the
        // same serial.
        QTRY_VERIFY_WITH_TIMEOUT(!b.link->isConnected(), 5000);
        b.device.plugIn();
        QVERIFY(b.connected());
        // Set before the tag, because the question can come as soon as the device is handled.
        b.answer = answer;
        QVERIFY(b.run->enterTag(u"LT-2"_s));
        // The question comes later, not within enterTag's return, so the test waits up to 5 s for
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(b.questions.size(), 1, 5000);
        QCOMPARE(b.questions.first(), u"Das Gerät T2A-4711 wurde in dieser Serie schon beschrieben. Noch einmal schreiben?"_s);
        if (!answer) {
            // Refused: the run goes back to waiting for a device, and the instruction names the
            // serial.
            QCOMPARE(b.run->stage(), Stage::Plug);
            QCOMPARE(b.run->instruction(), u"Das Gerät T2A-4711 ist schon beschrieben: abziehen und ein anderes anstecken."_s);
            // Waits so that a write sent late would still show in the count.
            QTest::qWait(300); // nothing goes out meanwhile
            QCOMPARE(b.writes(), 1);
        } else {
            QVERIFY(b.deviceEnded());
            // Agreed: exactly one more write goes out and the row ends Done.
            QCOMPARE(b.writes(), 2);
            QCOMPARE(b.run->rows().last().result, Result::Done);
        }
    }

    // Without a serial number, one device looks like the next: every write
    // is asked for, and a refusal writes nothing.
    void noSerialAsksBeforeEveryWrite()
    {
        // Three devices with empty serials and no faults.
        Bench b({{L"", false, false}, {L"", false, false}, {L"", false, false}});
        QVERIFY(b.connected());
        QCOMPARE(b.start(3), QString());
        QVERIFY(b.run->enterTag(u"A-1"_s));
        QVERIFY(b.deviceEnded());
        // Even the first device is asked about: without a serial, no device can be told apart from
        // one already written.
        QCOMPARE(b.questions.size(), 1);
        QCOMPARE(b.writes(), 1);
        QCOMPARE(b.run->rows().first().serial, QString());
        // An empty serial appears as "(keine)" in the table's second cell.
        QCOMPARE(tavix::series::tableCells(b.run->rows().first())[1], u"(keine)"_s);

        QVERIFY(b.device.presentNextDevice());
        // The second device is refused.
        b.answer = false;
        QVERIFY(b.run->enterTag(u"A-2"_s));
        QTRY_COMPARE_WITH_TIMEOUT(b.questions.size(), 2, 5000);
        QCOMPARE(b.questions[1], u"Das angesteckte Gerät meldet keine Seriennummer und kann nicht von einem schon "
                                 u"beschriebenen unterschieden werden. Die Konfiguration für A-2 jetzt schreiben?"_s);
        // After the refusal the run waits for another device with A-2 still pending, and no write
        // went out.
        QCOMPARE(b.run->stage(), Stage::Plug);
        QCOMPARE(b.writes(), 1);

        // The next device, agreed to.
        b.answer = true;
        // Presenting the third device alone starts the steps for A-2, with no new enterTag; it
        // brings the third question.
        QVERIFY(b.device.presentNextDevice());
        QTRY_COMPARE_WITH_TIMEOUT(b.questions.size(), 3, 5000);
        QVERIFY(b.deviceEnded());
        // Two writes: the first device and the third.
        QCOMPARE(b.writes(), 2);
        QCOMPARE(b.run->rows().last().result, Result::Done);
    }

    // A step that fails ends that device with its reason; the next device
    // goes through.
    void failedStepLetsTheSeriesGoOn_data()
    {
        // The fault is kept as int in the table and cast back to Fault in the test.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("result");
        QTest::newRow("error answer to the write")
            << int(SimulatedTransmitter::Fault::ErrorE) << u"Fehler: Schreiben fehlgeschlagen: Kommunikationsfehler – Bitte die Konfiguration erneut senden."_s;
        QTest::newRow("no answer to the write")
            << int(SimulatedTransmitter::Fault::NoAnswer) << u"Fehler: keine Antwort vom Gerät"_s;
    }

    void failedStepLetsTheSeriesGoOn()
    {
        QFETCH(int, fault);
        QFETCH(QString, result);
        Bench b(plainSeries(2));
        QVERIFY(b.connected());
        QCOMPARE(b.start(2), QString());
        // Set after start and before the tag, so it hits the first device's write.
        b.device.setFault(SimulatedTransmitter::Fault(fault));
        QVERIFY(b.run->enterTag(u"X-1"_s));
        QVERIFY(b.deviceEnded());
        QCOMPARE(tavix::series::resultText(b.run->rows().first()), result);
        // A failed device still gets its record file.
        QCOMPARE(b.run->rows().first().recordFile, u"X-1_2026-12-18.pdf"_s);

        // Cleared before the second device, which must pass.
        b.device.setFault(SimulatedTransmitter::Fault::None);
        QVERIFY(b.device.presentNextDevice());
        QVERIFY(b.run->enterTag(u"X-2"_s));
        QVERIFY(b.deviceEnded());
        QCOMPARE(b.run->rows().last().result, Result::Done);
        QCOMPARE(b.run->stage(), Stage::Finished);
        // Both records and the summary, sorted by name.
        QCOMPARE(b.recordFiles(), (QStringList{u"Serie_2026-12-18.csv"_s, u"X-1_2026-12-18.pdf"_s, u"X-2_2026-12-18.pdf"_s}));
    }

    // With a loop check, the record waits for its verdict; a failed check
    // or an unplug during it fails the device, and the unplug ends the check.
    void loopCheckDecides_data()
    {
        // Selects how the check ends; "incomplete" maps to Outcome::Incomplete, "unplug" pulls the
        // device instead of reporting an outcome.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::newRow("passed") << u"passed"_s << u"in Ordnung"_s;
        QTest::newRow("failed") << u"failed"_s << u"Fehler: Schleifentest nicht bestanden"_s;
        QTest::newRow("abandoned") << u"incomplete"_s << u"Fehler: Schleifentest abgebrochen oder unvollständig"_s;
        QTest::newRow("unplugged") << u"unplug"_s << u"Fehler: Gerät beim Schleifentest abgezogen"_s;
    }

    void loopCheckDecides()
    {
        QFETCH(QString, how);
        QFETCH(QString, result);
        Bench b(plainSeries(1));
        QVERIFY(b.connected());
        // No count, with the loop check switched on.
        QCOMPARE(b.start(0, true), QString());
        QVERIFY(b.run->enterTag(u"L-1"_s));
        // The run stays in Stage::LoopCheck until loopCheckEnded or an unplug.
        QTRY_COMPARE_WITH_TIMEOUT(b.run->stage(), Stage::LoopCheck, 5000);
        QCOMPARE(b.loopChecksStarted, 1);
        // No record is written while the check is open.
        QVERIFY(b.recordFiles().isEmpty());
        if (how == u"passed"_s)
            b.run->loopCheckEnded(tavix::loopcheck::Outcome::Passed);
        else if (how == u"failed"_s)
            b.run->loopCheckEnded(tavix::loopcheck::Outcome::Failed);
        else if (how == u"incomplete"_s)
            b.run->loopCheckEnded(tavix::loopcheck::Outcome::Incomplete);
        else
            b.device.unplug();
        QVERIFY(b.deviceEnded());
        const DeviceRow row = b.run->rows().first();
        QCOMPARE(tavix::series::resultText(row), result);
        // Every outcome but passed is kept as Check::Failed, an unplug included.
        QCOMPARE(row.loopCheck, how == u"passed"_s ? Check::Passed : Check::Failed);
        // The record is made once the check has decided, and says how it went.
        QCOMPARE(row.recordFile, u"L-1_2026-12-18.pdf"_s);
        // The record's text is the tag, the serial and the result text.
        QCOMPARE(fileBytes(b.folder() + u"/L-1_2026-12-18.pdf"_s), u"%PDF-stand-in L-1 SIM-S001 "_s.toUtf8() + result.toUtf8());
        // Only the device that passed the check is journaled.
        QCOMPARE(b.journal->journal().entries().size(), how == u"passed"_s ? 1 : 0);
        // abandonLoopCheck is called only when the device is pulled during the check.
        QCOMPARE(b.loopChecksAbandoned, how == u"unplug"_s ? 1 : 0);
    }

    // Without a count the technician ends the series; a tag still waiting
    // for its device is no device of the series.
    void endedByTheTechnician_data()
    {
        // Whether a second tag is entered before the technician ends the series.
        QTest::addColumn<bool>("nextTag");
        QTest::newRow("waiting for the next tag") << false;
        QTest::newRow("waiting for the next device") << true;
    }

    void endedByTheTechnician()
    {
        QFETCH(bool, nextTag);
        Bench b(plainSeries(2));
        QVERIFY(b.connected());
        // A count of 0: the series ends only by finish().
        QCOMPARE(b.start(0), QString());
        QVERIFY(b.run->enterTag(u"E-1"_s));
        QVERIFY(b.deviceEnded());
        // Without a count, progress reads "Gerät 1" instead of "1 von N".
        QCOMPARE(b.run->progressText(), u"Gerät 1"_s);
        QCOMPARE(b.run->instruction(), u"E-1: in Ordnung.\nGerät abziehen und das nächste anstecken."_s);
        if (nextTag) {
            // The tag is taken while E-1 is still plugged in; the run waits in Plug for a new
            // device.
            QVERIFY(b.run->enterTag(u"E-2"_s)); // E-1 is still plugged in
            QCOMPARE(b.run->stage(), Stage::Plug);
            QCOMPARE(b.run->instruction(), u"Gerät abziehen und das nächste anstecken."_s);
        }
        // finish drops the pending E-2, so the series keeps one row.
        QVERIFY(b.run->finish());
        QCOMPARE(b.run->stage(), Stage::Finished);
        QCOMPARE(b.run->rows().size(), 1);
        QCOMPARE(b.run->instruction(), u"Serie beendet: 1 in Ordnung, 0 mit Fehler.\n%1"_s.arg(
                                           QDir::toNativeSeparators(b.folder() + u"/Serie_2026-12-18.csv"_s)));
        // Two CRLF: the header and the single device.
        QCOMPARE(fileBytes(b.run->summaryPath()).count("\r\n"), 2);
        QCOMPARE(b.writes(), 1);
    }

    // A record already in the folder stays as it was; the new one gets a number.
    void neverOverwritesARecord()
    {
        Bench b(plainSeries(1));
        // A record with the name the run would give P-1 already exists.
        QVERIFY(writeFile(b.folder() + u"/P-1_2026-12-18.pdf"_s, "older record"));
        // A summary with the name the run would choose is there too.
        QVERIFY(writeFile(b.folder() + u"/Serie_2026-12-18.csv"_s, "older summary"));
        QVERIFY(b.connected());
        QCOMPARE(b.start(1), QString());
        QVERIFY(b.run->enterTag(u"P-1"_s));
        QVERIFY(b.deviceEnded());
        // The new record gets _2 before the extension.
        QCOMPARE(b.run->rows().first().recordFile, u"P-1_2026-12-18_2.pdf"_s);
        QCOMPARE(fileBytes(b.folder() + u"/P-1_2026-12-18.pdf"_s), QByteArray("older record"));
        QCOMPARE(fileBytes(b.folder() + u"/Serie_2026-12-18.csv"_s), QByteArray("older summary"));
        // The summary is numbered the same way.
        QCOMPARE(b.run->summaryPath(), b.folder() + u"/Serie_2026-12-18_2.csv"_s);
    }

    // A series needs a folder that is there.
    void refusesAMissingFolder()
    {
        // An empty series: a single device with the default serial.
        Bench b({});
        SeriesRun::Setup setup;
        setup.config = seriesConfig();
        // An empty folder is refused before any check of the path.
        QCOMPARE(b.run->start(setup), u"Bitte einen Ordner für die Berichte angeben."_s);
        // A path inside the scratch directory that was never created.
        setup.folder = b.dir.filePath(u"nowhere"_s);
        QCOMPARE(b.run->start(setup),
                 u"Der Ordner %1 ist nicht vorhanden."_s.arg(QDir::toNativeSeparators(setup.folder)));
        // Refusals leave the run Idle, where enterTag returns false.
        QCOMPARE(b.run->stage(), Stage::Idle);
        QVERIFY(!b.run->enterTag(u"T-1"_s));
    }

    // Names Windows can hold, and reserved device names taken apart.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << u"FT-101"_s << u"FT-101"_s;
        // Each forbidden character becomes an underscore.
        QTest::newRow("forbidden characters") << u"a\\b/c:d*e?f\"g<h>i|j"_s << u"a_b_c_d_e_f_g_h_i_j"_s;
        QTest::newRow("control character") << u"A\tB"_s << u"A_B"_s;
        // Trailing dots and blanks are dropped, including those between them.
        QTest::newRow("trailing dots and blanks") << u"TT 3. . "_s << u"TT 3"_s;
        // A reserved device name gets an underscore in front.
        QTest::newRow("reserved") << u"CON"_s << u"_CON"_s;
        // Reserved names count in lower case and with an extension.
        QTest::newRow("reserved with extension") << u"lpt1.pdf"_s << u"_lpt1.pdf"_s;
        // COM0 is not reserved, so it stays unchanged.
        QTest::newRow("COM0 is no device") << u"COM0"_s << u"COM0"_s;
        // When nothing is left after stripping, the name falls back to "Tavix".
        QTest::newRow("nothing left") << u"..."_s << u"Tavix"_s;
        QTest::newRow("umlauts stay") << u"Kühlturm Süd"_s << u"Kühlturm Süd"_s;
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        // windowsFileName is tested here without a run.
        QCOMPARE(tavix::series::windowsFileName(name), safe);
    }

    // The simulator's options of a series.
    void simulatorOptions_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("readBack");
        QTest::addColumn<int>("unplug");
        // Entries the parser dropped, each with its reason.
        QTest::addColumn<QStringList>("ignored");
        QTest::newRow("series") << u"series:5"_s << 5 << 0 << 0 << QStringList();
        // The key's case and spaces around commas do not matter.
        QTest::newRow("with faults") << u"Series:5, readbackfault=2 ,unplugwrite=4"_s << 5 << 2 << 4 << QStringList();
        // A fault beyond the count is dropped to 0 and listed as ignored.
        QTest::newRow("fault beyond the series") << u"series:3,unplugwrite=4"_s << 3 << 0 << 0
                                                 << QStringList{u"unplugwrite=4 (no such device in the series)"_s};
        // A count that is not a number leaves 0 and is listed with the allowed range.
        QTest::newRow("no count") << u"series:x"_s << 0 << 0 << 0
                                  << QStringList{u"series:x (a count from 1 to 999)"_s};
        // Without a series a fault has no device and is ignored.
        QTest::newRow("fault without series") << u"readbackfault=1"_s << 0 << 0 << 0
                                              << QStringList{u"readbackfault=1 (no such device in the series)"_s};
    }

    void simulatorOptions()
    {
        QFETCH(QString, value);
        QFETCH(int, count);
        QFETCH(int, readBack);
        QFETCH(int, unplug);
        QFETCH(QStringList, ignored);
        const tavix::device::SimulatorOptions options = tavix::device::parseSimulatorOptions(value);
        QCOMPARE(options.seriesCount, count);
        QCOMPARE(options.readBackFault, readBack);
        QCOMPARE(options.unplugOnWrite, unplug);
        QCOMPARE(options.ignored, ignored);
    }
};

// No window is involved, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TstSeriesRun)
#include "tst_seriesrun.moc"
