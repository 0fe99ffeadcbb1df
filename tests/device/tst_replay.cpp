// The simulated transmitter replaying a recording: the options of
// TAVIX_SIMULATOR, the pace of the answers, the configuration it holds and
// whether the recording's checksums fit it, the replays that cannot start
// and say why, and a replay at 60 times the pace recorded again through the
// transport, the receive decisions and the recorder.

#include "app/windowfixture.h"
#include "recording/recordingtesting.h"
#include "testing/files.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "configfile/configfile.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/measurementreplay.h"
#include "device/portselection.h"
#include "device/simulatedtransmitter.h"
#include "device/simulatoroptions.h"
#include "device/transfersession.h"
#include "live/trendrecorder.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace recordingtesting;
using namespace tavix::device;
namespace wire = tavix::wire;
using Clock = MeasurementReplay::Clock;

// Checks the simulated transmitter's replay of a recording at several levels.
// parseSimulatorOptions turns a TAVIX_SIMULATOR value into flags, replay options, a problem text
// and a list of ignored words. MeasurementReplay decides which row answers a request and when.
// prepareReplay opens the recording and an optional configuration, and produces the held block, a
// log line and a short note, or says why it cannot. createPortFromEnvironment builds the device
// from the environment variable, and cleanup() clears that variable after each test. The last two
// tests run whole replays through TEasyHID, TransferSession or the main window, and compare the
// values recorded anew with the original. These metatype declarations let the data tables carry
// ReplayOptions and its optional.
Q_DECLARE_METATYPE(tavix::device::ReplayOptions)
Q_DECLARE_METATYPE(std::optional<tavix::device::ReplayOptions>)

namespace {

// An upper bound for every wait in this file; the waits end as soon as their condition holds.
constexpr int Patience = 10000; // ms; nothing here measures speed

// Wraps the bytes in a QBuffer opened read-only and hands ownership of it to the reader, whose
// open() result is not checked here.
std::unique_ptr<tavix::recording::RecordingReader> readerOf(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto reader = std::make_unique<tavix::recording::RecordingReader>();
    reader->open(std::move(buffer));
    return reader;
}

// Rows at the given seconds after 14:00, the conductivity telling which.
QByteArray rowsAt(const QList<int> &seconds)
{
    // Row i gets conductivity 1000 + i, so an answer's conductivity minus 1000 gives its row. For
    // example, with seconds {0, 1, 2, 3, 5, 10}, the row at 5 s carries 1004.
    QList<Row> rows;
    const QDateTime start(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200));
    for (qsizetype i = 0; i < seconds.size(); ++i)
        rows.append({start.addSecs(seconds[i]), sample(quint32(1000 + i))});
    return recordingBytes(rows);
}

// Connects to the simulated device by its vendor and product ids and collects every status line
// shown on the way. If no connection comes within Patience, a marker line is added so that the
// comparisons fail with it visible. The read thread is stopped before returning, so later writes
// find no device.
QStringList statusLines(TEasyHID &hid, SimulatedTransmitter &device)
{
    QStringList lines;
    QObject::connect(&hid, &TEasyHID::OnShowStatus, &hid, [&lines](const QString &line) { lines << line; });
    hid.USBSettings().setVID(SimulatedTransmitter::VendorId);
    hid.USBSettings().setPID(SimulatedTransmitter::ProductId);
    device.plugIn();
    hid.StartReadThread();
    if (!QTest::qWaitFor([&hid] { return hid.IsConnected(); }, Patience))
        lines << QStringLiteral("(never connected)");
    hid.SwitchReadThread(false);
    return lines;
}

// The values of a recording's rows: every field but the time.
QStringList valuesOf(const QString &path)
{
    // The recording is split on CRLF; the final CRLF leaves an empty string, which removeAll
    // drops.
    const QByteArray bytes = fileBytes(path);
    QStringList rows = QString::fromUtf8(bytes).split(u"\r\n"_s);
    rows.removeFirst(); // the header
    rows.removeAll(QString());
    for (QString &row : rows)
        row = row.section(u';', 1);
    return rows;
}

} // namespace

class TstReplay : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, so a replay set through the environment by one test never
    // reaches createPortFromEnvironment in the next.
    void cleanup() { qunsetenv(SimulatorVariable); }

    void optionsOfTheSimulator_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("flags"); // u unplugged, c changing, l loopfault
        QTest::addColumn<std::optional<ReplayOptions>>("replay");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<QString>("serial");
        // An empty optional stands for "no replay"; the serial defaults to SIM-0001 unless given.
        const std::optional<ReplayOptions> none;
        QTest::newRow("plain") << u"1"_s << u""_s << none << QString() << QStringList{} << u"SIM-0001"_s;
        QTest::newRow("unplugged") << u"unplugged"_s << u"u"_s << none << QString() << QStringList{} << u"SIM-0001"_s;
        QTest::newRow("absent, changing") << u"absent,changing"_s << u"uc"_s << none << QString() << QStringList{} << u"SIM-0001"_s;
        // Blanks around words are trimmed and words match regardless of case.
        QTest::newRow("blanks and case") << u" Unplugged , LOOPFAULT"_s << u"ul"_s << none << QString() << QStringList{} << u"SIM-0001"_s;
        // The file name keeps its spaces and its case exactly.
        QTest::newRow("replay, the name as it stands")
            << u"replay:/Daten/Nacht 3.CSV"_s << u""_s << std::optional(ReplayOptions{u"/Daten/Nacht 3.CSV"_s, {}, 1})
            << QString() << QStringList{} << u"SIM-0001"_s;
        QTest::newRow("replay with configuration and speed")
            << u"replay:/d/a.csv,config=/d/anlage.qob,speed=60"_s << u""_s
            << std::optional(ReplayOptions{u"/d/a.csv"_s, u"/d/anlage.qob"_s, 60}) << QString() << QStringList{} << u"SIM-0001"_s;
        // "Replay:" matches regardless of case, and the colon after the drive letter stays part of
        // the path; speeds below 1 are allowed.
        QTest::newRow("any order, a Windows path, a fraction")
            << u"speed=0.5,Replay:C:\\Daten\\nacht.csv,loopfault"_s << u"l"_s
            << std::optional(ReplayOptions{u"C:\\Daten\\nacht.csv"_s, {}, 0.5}) << QString() << QStringList{} << u"SIM-0001"_s;
        QTest::newRow("replay with the other options")
            << u"replay:/d/a.csv,unplugged,changing,loopfault"_s << u"ucl"_s
            << std::optional(ReplayOptions{u"/d/a.csv"_s, {}, 1}) << QString() << QStringList{} << u"SIM-0001"_s;
        // An invalid speed drops the whole replay and reports the problem instead of falling back
        // to 1.
        QTest::newRow("speed zero") << u"replay:/d/a.csv,speed=0"_s << u""_s << none
                                    << u"speed=0 is no number above 0 and up to 1000000"_s << QStringList{} << u"SIM-0001"_s;
        QTest::newRow("speed not a number") << u"replay:/d/a.csv,speed=fast"_s << u""_s << none
                                            << u"speed=fast is no number above 0 and up to 1000000"_s << QStringList{} << u"SIM-0001"_s;
        QTest::newRow("replay without a file") << u"replay:"_s << u""_s << none << u"replay: names no file"_s
                                               << QStringList{} << u"SIM-0001"_s;
        // Options that only belong to a replay are listed as ignored when no replay is given.
        QTest::newRow("configuration without replay")
            << u"config=/d/anlage.qob,speed=2"_s << u""_s << none << QString()
            << QStringList{u"config=/d/anlage.qob (without replay:)"_s, u"speed=2 (without replay:)"_s} << u"SIM-0001"_s;
        QTest::newRow("a word not known") << u"demo"_s << u""_s << none << QString() << QStringList{u"demo"_s} << u"SIM-0001"_s;
        // The first replay wins; a second one is ignored and listed with the reason.
        QTest::newRow("two replays") << u"replay:/a.csv,replay:/b.csv"_s << u""_s
                                     << std::optional(ReplayOptions{u"/a.csv"_s, {}, 1}) << QString()
                                     << QStringList{u"replay:/b.csv (a second replay)"_s} << u"SIM-0001"_s;
        QTest::newRow("a serial number, its case kept") << u"serial=T2a-4711,loopfault"_s << u"l"_s << none << QString()
                                                        << QStringList{} << u"T2a-4711"_s;
        // An empty serial= gives a null serial rather than the default.
        QTest::newRow("no serial number") << u"serial="_s << u""_s << none << QString() << QStringList{} << QString();
    }

    void optionsOfTheSimulator()
    {
        QFETCH(QString, value);
        QFETCH(QString, flags);
        QFETCH(std::optional<ReplayOptions>, replay);
        QFETCH(QString, problem);
        QFETCH(QStringList, ignored);
        QFETCH(QString, serial);
        const SimulatorOptions options = parseSimulatorOptions(value);
        QCOMPARE(options.unplugged, flags.contains(u'u'));
        QCOMPARE(options.changing, flags.contains(u'c'));
        QCOMPARE(options.loopFault, flags.contains(u'l'));
        QCOMPARE(options.replay, replay);
        QCOMPARE(options.replayProblem, problem);
        QCOMPARE(options.ignored, ignored);
        QCOMPARE(options.serial, serial);
    }

    // Which row answers a request, and when: rows at 0, 1, 2, 3, 5 and 10 s.
    void paceOfTheAnswers_data()
    {
        QTest::addColumn<double>("speed");
        // `requests` are times in ms after the first request; each row of `rows` and `due` belongs
        // to the request at the same index.
        QTest::addColumn<QList<int>>("requests"); // ms after the first
        QTest::addColumn<QList<int>>("rows");     // the row answering each, -1 for none
        QTest::addColumn<QList<int>>("due");      // ms after the first request
        // The first request answers at once; each later one takes the next
        // row, at its time, unless an answer still waits for its own.
        QTest::newRow("asked often: every row once, at its time")
            << 1.0 << QList<int>{0, 100, 1000, 1100, 2000, 2999, 3000, 4000, 5000, 10000}
            << QList<int>{0, 1, 2, -1, 3, -1, 4, -1, 5, -1} << QList<int>{0, 1000, 2000, 0, 3000, 0, 5000, 0, 10000, 0};
        // The row times are halved to 0, 500, 1000, 1500, 2500 and 5000 ms; after the last row the
        // replay has nothing left.
        QTest::newRow("twice the pace") << 2.0 << QList<int>{0, 100, 500, 1000, 1500, 2500, 5000}
                                        << QList<int>{0, 1, 2, 3, 4, 5, -1} << QList<int>{0, 500, 1000, 1500, 2500, 5000, 0};
        // At 4000 row 4 is taken, due at 5000; it still waits at 5000, where row 5 comes due at
        // 10000. The 5 s gap therefore shows as unanswered requests at 6000 and 9000, and at 10000
        // the rows are spent.
        QTest::newRow("asked once a second, as the program does: the silence stays")
            << 1.0 << QList<int>{0, 1000, 2000, 3000, 4000, 5000, 6000, 9000, 10000}
            << QList<int>{0, 1, 2, 3, 4, 5, -1, -1, -1} << QList<int>{0, 1000, 2000, 3000, 5000, 10000, 0, 0, 0};
        // At 4000 rows 1 to 3 are all due, so only row 3 answers, and at once; at 20000 row 5
        // likewise overtakes row 4. The due time is the request's when a row is late.
        QTest::newRow("asked slowly: the newest row due, the others overtaken")
            << 1.0 << QList<int>{0, 4000, 20000} << QList<int>{0, 3, 5} << QList<int>{0, 4000, 20000};
        // At 1400 only row 1 (1000 ms) is due; it answers at 1400, and at 2300 row 2 does the
        // same.
        QTest::newRow("a little late: no row overtaken") << 1.0 << QList<int>{0, 1400, 2300} << QList<int>{0, 1, 2}
                                                         << QList<int>{0, 1400, 2300};
        // Two rows due, the older one by less than CatchUp: it answers first.
        QTest::newRow("a little late at four times: no row overtaken")
            << 4.0 << QList<int>{0, 600, 600, 900} << QList<int>{0, 1, 2, 3} << QList<int>{0, 600, 600, 900};
        // At 60 times, row 5 at 10 s falls at about 167 ms, so by 1000 every row is due and only
        // the newest answers.
        QTest::newRow("at 60 times, asked once a second") << 60.0 << QList<int>{0, 1000} << QList<int>{0, 5}
                                                          << QList<int>{0, 1000};
    }

    void paceOfTheAnswers()
    {
        QFETCH(double, speed);
        QFETCH(QList<int>, requests);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, due);
        MeasurementReplay replay(readerOf(rowsAt({0, 1, 2, 3, 5, 10})), speed);
        const Clock::time_point start = Clock::now();
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const std::optional<MeasurementReplay::Answer> answer =
                replay.answer(start + std::chrono::milliseconds(requests[i]));
            QCOMPARE(answer.has_value(), rows[i] >= 0);
            if (!answer)
                continue;
            // Recovers the row index from the conductivity set by rowsAt.
            QCOMPARE(int(answer->row.sample.conductivityCompRaw) - 1000, rows[i]);
            // The due time is compared in whole ms after start; duration_cast truncates.
            QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(answer->due - start).count(), due[i]);
        }
    }

    void timeSetBackKeepsThePace()
    {
        // The third row was recorded after the clock had been set back.
        MeasurementReplay replay(readerOf(rowsAt({0, 10, 5, 11})), 1);
        const Clock::time_point start = Clock::now();
        QList<qint64> due;
        // Row 1 (10 s) is due at 10000. Row 2, recorded at 5 s, comes at that same 10000 rather
        // than earlier, and row 3 keeps its 11 s, due at 11000.
        for (const int at : {0, 0, 10000, 10000}) {
            const auto answer = replay.answer(start + std::chrono::milliseconds(at));
            QVERIFY(answer);
            due << std::chrono::duration_cast<std::chrono::milliseconds>(answer->due - start).count();
        }
        QCOMPARE(due, (QList<qint64>{0, 10000, 10000, 11000}));
        QVERIFY(replay.ended());
    }

    // The default configuration a replay holds, read onto the screen, keeps
    // its checksum: for every range and cell constant, the answers of a
    // recording made with it are then taken.
    void defaultConfigurationReadsBackUnchanged()
    {
        // The block for range 5 and cell constant ZK1 must equal the simulator's start block.
        QCOMPARE(defaultReplayBlock(5, wire::LiveCellConstant::ZK1), SimulatedTransmitter::startBlock());
        WindowFixture f;
        // Live polling is stopped; the reads below are started by the button instead.
        f.start()->StopLivePolling();
        f.form1()->show();
        f.device.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(f.form1()->easyHID()->IsConnected(), Patience);
        for (int range = 0; range < tavix::RangeCount; ++range) {
            for (const auto cell : {wire::LiveCellConstant::ZK1, wire::LiveCellConstant::ZK01, wire::LiveCellConstant::ZK001}) {
                const wire::ConfigBlock block = defaultReplayBlock(quint8(range), cell);
                QCOMPARE(block.rangeIndex, quint8(range));
                // Each block is stored in the simulated device and then read into the window with
                // "Lesen".
                f.device.setStoredBlock(block);
                f.ui()->BtnLesen->click();
                // The read is taken as finished once form2 is hidden again.
                QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), Patience);
                // The block rebuilt from the settings now shown must equal the stored one,
                // checksum included.
                QVERIFY2(wire::configBlockFrom(f.form1()->settings().read()) == block,
                         qPrintable(u"range %1, cell constant %2"_s.arg(range).arg(int(cell))));
            }
        }
    }

    void replaysThatCannotStartSayWhy_data()
    {
        // "<missing>" writes no file at all; an empty configuration adds no config= option.
        QTest::addColumn<QByteArray>("recording"); // "<missing>": no file
        QTest::addColumn<QByteArray>("configuration"); // empty: no config=
        QTest::addColumn<QString>("why");
        const QByteArray good = recordingBytes(steadyRows(3));
        QTest::newRow("no such file") << QByteArray("<missing>") << QByteArray() << u"Die Aufzeichnung konnte nicht geöffnet werden."_s;
        QTest::newRow("a configuration file")
            << QByteArray("[Prog]\r\nType=Tavix-2xAnalog\r\n") << QByteArray()
            << u"Die Datei ist keine Aufzeichnung dieses Programms: Ihre erste Zeile nennt nicht die Spalten einer Aufzeichnung."_s;
        QTest::newRow("a damaged row")
            << QByteArray(good).replace("0x1E05;1.0.0.8\r\n2024", "0x1E05;1.0.0.8\r\n\r\n2024") << QByteArray()
            << u"Zeile 3 ist beschädigt: Sie ist leer."_s;
        QTest::newRow("no rows") << recordingBytes({}) << QByteArray() << u"Die Aufzeichnung enthält keine Messwerte."_s;
        QTest::newRow("the configuration of another program")
            << good << QByteArray("[Prog]\r\nType=Waage\r\nVersion=1.0.0.8\r\n") << u"Nicht unterstütztes Gerät Waage"_s;
        QTest::newRow("a configuration that is no text")
            << good << QByteArray("\0\0\0\0", 4) << u"Die Datei ist keine Textdatei."_s;
    }

    void replaysThatCannotStartSayWhy()
    {
        QFETCH(QByteArray, recording);
        QFETCH(QByteArray, configuration);
        QFETCH(QString, why);
        QTemporaryDir dir;
        ReplayOptions options{dir.filePath(u"nacht.csv"_s), {}, 1};
        // For "<missing>" the path in the options points to a file that was never written.
        if (recording != "<missing>")
            QVERIFY(writeFile(options.file, recording));
        if (!configuration.isEmpty()) {
            options.configFile = dir.filePath(u"anlage.qob"_s);
            QVERIFY(writeFile(options.configFile, configuration));
        }
        const ReplaySetup setup = prepareReplay(options);
        QVERIFY(!setup.replay);
        // The log names the recording with native separators, whichever separators the path was
        // built with.
        QVERIFY2(setup.log.startsWith(u"the replay of %1 does not start, the simulator runs without it: "_s.arg(
                     QDir::toNativeSeparators(options.file))),
                 qPrintable(setup.log));
        QVERIFY2(setup.log.contains(why), qPrintable(setup.log));
        QVERIFY2(setup.note.startsWith(u"Simulator: no replay: "_s), qPrintable(setup.note));
        // The note's ending is only compared when a recording file exists.
        if (recording != "<missing>")
            QVERIFY2(setup.note.endsWith(why), qPrintable(setup.note));

        // Through the environment: the plain simulator, its protocol saying why.
        qputenv(SimulatorVariable, (u"replay:"_s + options.file + (options.configFile.isEmpty() ? QString() : u",config="_s + options.configFile)).toUtf8());
        const std::unique_ptr<HidPort> port = createPortFromEnvironment();
        auto &device = dynamic_cast<SimulatedTransmitter &>(*port);
        // The failed replay leaves the start block in place.
        QCOMPARE(device.storedBlock(), SimulatedTransmitter::startBlock());
        TEasyHID hid(device);
        const QStringList lines = statusLines(hid, device);
        // Exactly one status line starts with "Simulator: ", and it is the note from
        // prepareReplay.
        QCOMPARE(lines.filter(u"Simulator: "_s), QStringList{setup.note});
    }

    // Whether the recording's checksums fit the configuration held, in the
    // log and the protocol.
    void checksumsFitTheConfigurationOrNot_data()
    {
        // 1 stands for the checksum of the configuration file written below; any other number is
        // used as it stands.
        QTest::addColumn<QList<int>>("checksums"); // of the rows; 0 stands for the start configuration's
        QTest::addColumn<bool>("withConfigFile");  // config= a file of the start configuration with range 14
        QTest::addColumn<QString>("fit"); // <start> and <plant> stand for those checksums
        // The first three rows are compared with the texts below after <start> and <plant> are
        // replaced by the real checksums.
        QTest::newRow("all fit") << QList<int>{0, 0, 0} << false << u"the recording's checksums fit it: <start> (3 rows)"_s;
        QTest::newRow("none fits")
            << QList<int>{0x1234, 0x1234} << false
            << u"the recording's checksums do not fit it: 0x1234 (2 rows); the program rejects those answers as from a "
               "transmitter with another configuration"_s;
        QTest::newRow("some fit") << QList<int>{0, 0xBEEF, 0} << false
                                  << u"of the recording's checksums <start> (2 rows) fit it, 0xBEEF (1 rows) do not; the "
                                     "program rejects those answers"_s;
        QTest::newRow("the configuration file's") << QList<int>{1, 1} << true
                                                  << u"the recording's checksums fit it: <plant> (2 rows)"_s;
    }

    void checksumsFitTheConfigurationOrNot()
    {
        QFETCH(QList<int>, checksums);
        QFETCH(bool, withConfigFile);
        QFETCH(QString, fit);
        QTemporaryDir dir;
        // Range 14 with cell constant ZK001 and redFrom 100; its derived values come from the
        // range rules, so the block built from it has a checksum different from the start block's.
        tavix::DeviceConfig plant; // the start settings in the range "5.000nS"
        plant.rangeIndex = 14;
        plant.cellConstant = tavix::CellConstantChoice::ZK001;
        plant.redFrom = 100;
        plant.derived = tavix::applyRangeRules(14, plant.cellConstant, {}).derived;
        const quint16 plantCrc = wire::configBlockFrom(plant).crc();
        const quint16 startCrc = SimulatedTransmitter::startBlock().crc();
        QList<Row> rows = steadyRows(int(checksums.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i].checksum = checksums[i] == 0 ? startCrc : checksums[i] == 1 ? plantCrc : quint16(checksums[i]);
        // Speed 60 appears in the log and the note below.
        ReplayOptions options{dir.filePath(u"nacht.csv"_s), {}, 60};
        QVERIFY(writeFile(options.file, recordingBytes(rows)));
        if (withConfigFile) {
            options.configFile = dir.filePath(u"anlage.qob"_s);
            // The plant is saved as a configuration file, so prepareReplay must read it back with
            // the same checksum.
            QVERIFY(tavix::configfile::saveConfiguration(options.configFile, u"1.0.0.8"_s, plant).ok());
        }
        const ReplaySetup setup = prepareReplay(options);
        QVERIFY(setup.replay);
        // With config= the held block is the plant's; otherwise it is the start block.
        QCOMPARE(setup.block.crc(), withConfigFile ? plantCrc : startCrc);
        const QString held = withConfigFile
            ? u"the configuration of %1, checksum %2"_s.arg(QDir::toNativeSeparators(options.configFile),
                                                            tavix::checksumText(plantCrc))
            : u"the default configuration with range 5.000µS and cell constant 1, checksum %1"_s.arg(
                  tavix::checksumText(startCrc));
        // The last row's second is the row count minus one (2 for three rows), since the expected
        // text puts it after "14:00:0".
        QCOMPARE(setup.log, u"replaying %1: %2 rows from 2024-05-01T14:00:00+02:00 to 2024-05-01T14:00:0%3+02:00 at "
                            "60 times the recorded pace; the transmitter holds %4; %5"_s
                                .arg(QDir::toNativeSeparators(options.file))
                                .arg(rows.size())
                                .arg(rows.size() - 1)
                                .arg(held, QString(fit)
                                                   .replace(u"<start>"_s, tavix::checksumText(startCrc))
                                                   .replace(u"<plant>"_s, tavix::checksumText(plantCrc))));
        QVERIFY2(setup.note.startsWith(u"Simulator: replay of nacht.csv, %1 rows, speed 60; the configuration held has "_s
                                           .arg(rows.size())),
                 qPrintable(setup.note));
        // The note ends with the fitting phrase exactly when no row's checksum fails to fit.
        QCOMPARE(setup.note.endsWith(u"the recording's checksums fit it"_s), !fit.contains(u"do not"_s));
    }

    // The program's protocol, through the transport, and the options that
    // combine with a replay.
    void replayThroughTheEnvironment()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"nacht.csv"_s);
        QList<Row> rows = steadyRows(3);
        // The held block follows the first row: the range 8 and cell constant ZK01 given to its
        // sample are what defaultReplayBlock is built from below.
        rows[0].sample = sample(2000000, 250, wire::LiveCellConstant::ZK01, 8);
        QVERIFY(writeFile(file, recordingBytes(rows)));
        qputenv(SimulatorVariable, (u"replay:"_s + file + u",unplugged,loopfault,speed=2"_s).toUtf8());
        const std::unique_ptr<HidPort> port = createPortFromEnvironment();
        auto &device = dynamic_cast<SimulatedTransmitter &>(*port);
        // "unplugged" keeps the device unplugged until statusLines plugs it in.
        QVERIFY(!device.isPluggedIn());
        QCOMPARE(device.storedBlock(), defaultReplayBlock(8, wire::LiveCellConstant::ZK01));
        TEasyHID hid(device);
        const QStringList lines = statusLines(hid, device);
        const qsizetype product = lines.indexOf(u"Product: Tavix-2xAnalog (simulated)"_s);
        QVERIFY(product >= 0);
        // The note comes on the status line right after the product line.
        QVERIFY2(lines.value(product + 1).startsWith(u"Simulator: replay of nacht.csv, 3 rows, speed 2; "_s),
                 qPrintable(lines.join(u" | "_s)));
        QVERIFY(device.writtenReports().isEmpty());
        // The read thread was stopped in statusLines, so the write fails with a negative result.
        QVERIFY(hid.WriteReport(wire::outputTest(120).data()) < 0); // the reader is stopped: no device
    }

    // 120 rows a second apart, replayed at 60 times the pace and recorded
    // anew as the program does: every accepted answer goes to the recorder.
    // The rows whose checksum does not fit the configuration shown are
    // rejected; the new recording holds the others' values, exactly.
    void replayAtSixtyRecordsTheSameValues()
    {
        QTemporaryDir dir;
        const QString original = dir.filePath(u"anlage.csv"_s);
        const quint16 shownCrc = SimulatedTransmitter::startBlock().crc();
        QList<Row> rows;
        const QDateTime start(QDate(2024, 5, 1), QTime(22, 0), QTimeZone(7200));
        for (int i = 0; i < 120; ++i) {
            // The conductivity varies over 200000 steps through the multiplier 7919, and the raw
            // values are offset per row, so every field differs from row to row.
            wire::LiveSample s = sample(quint32(2400000 + (i * 7919) % 200000), quint16(220 + i % 30));
            s.conductivityRaw = s.conductivityCompRaw + quint32(i * 13);
            s.resistanceRaw = 40000 + quint32(i);
            // Rows 50 to 59 carry a checksum the shown configuration does not have; these 10 rows
            // are the ones rejected below.
            rows.append({start.addSecs(i), s, quint16(i >= 50 && i < 60 ? 0xBEEF : shownCrc)});
        }
        QVERIFY(writeFile(original, recordingBytes(rows)));

        SimulatedTransmitter device(false);
        ReplaySetup setup = prepareReplay({original, {}, 60});
        QVERIFY2(setup.replay, qPrintable(setup.log));
        // The device holds the block prepared for the replay, then takes ownership of the replay
        // itself.
        device.setStoredBlock(setup.block);
        device.setReplay(std::move(setup.replay), setup.note.toStdString());

        // The program's side: the receive decisions for the configuration
        // shown (the start settings), the recorder writing a new recording.
        TransferSession session;
        tavix::DeviceConfig shown;
        // The default DeviceConfig with its derived values; the rows' shownCrc comes from the
        // start block, so the test depends on the two matching.
        shown.derived = tavix::applyRangeRules(shown.rangeIndex, shown.cellConstant, {}).derived;
        tavix::live::TrendRecorder recorder(u"1.0.0.8"_s);
        const QString copy = dir.filePath(u"wiedergabe.csv"_s);
        QVERIFY(recorder.startRecording(copy, GermanTitles));
        int answers = 0, rejected = 0;
        TEasyHID hid(device);
        QObject::connect(&hid, &TEasyHID::OnRecvData, &hid, [&](const quint8 *data, qint64) {
            // Every answer passes the receive decisions with the shown configuration's frame; only
            // a Sample reaches the recorder, and anything else is counted as rejected.
            const tavix::device::Reception r = session.receive(data, [&shown] { return wire::BuildConfigFrame(shown); });
            ++answers;
            if (r.action == tavix::device::Reception::Action::Sample)
                recorder.addSample(r.measurement);
            else
                ++rejected;
        });
        hid.USBSettings().setVID(SimulatedTransmitter::VendorId);
        hid.USBSettings().setPID(SimulatedTransmitter::ProductId);
        device.plugIn();
        hid.StartReadThread();
        QTRY_VERIFY_WITH_TIMEOUT(hid.IsConnected(), Patience);

        // Asked every 2 ms, more often than the rows come (1/60 s apart), from
        // a thread of its own, as writes may come from any thread: each row
        // answers once, at its time.
        std::atomic<bool> asking{true};
        // Requests come every 2 ms from a separate thread, far more often than the rows (about 17
        // ms apart at speed 60), so each row answers once at its own time.
        std::thread asker([&hid, &asking] {
            while (asking) {
                hid.WriteReport(wire::measurementRequest().data());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        // 120 answers means every row was answered, including the rejected ones.
        const bool allAnswered = QTest::qWaitFor([&] { return answers == 120; }, Patience);
        // Extra requests during these 100 ms must not produce a 121st answer.
        QTest::qWait(100); // requests after the end stay unanswered
        // The asking thread is stopped and joined before the read thread stops, so no write races
        // the shutdown; the recorder stops last.
        asking = false;
        asker.join();
        hid.SwitchReadThread(false);
        recorder.stopRecording();
        QVERIFY(allAnswered);
        QVERIFY(device.replayEnded());
        QCOMPARE(answers, 120);
        QCOMPARE(device.replayedRows(), 120);
        // Exactly the 10 rows with 0xBEEF are rejected.
        QCOMPARE(rejected, 10);

        QStringList expected = valuesOf(original);
        // Drops rows 50 to 59, the rejected ones, leaving 110 expected rows in order.
        expected.remove(50, 10);
        const QStringList recorded = valuesOf(copy);
        QCOMPARE(recorded.size(), 110);
        QCOMPARE(recorded, expected);
        qInfo("replayed %d rows at speed 60: %lld recorded anew with the same values, %d rejected for their checksum",
              answers, static_cast<long long>(recorded.size()), rejected);
    }

    // The program as a user has it, polling on, "Aufzeichnen" recording: the
    // replay reaches the Live page and the trend, and the new recording holds
    // the original's values in their order (the timer may come late and let
    // a row be overtaken, so not necessarily every one).
    void replayOnTheLivePageAndRecordedAgain()
    {
        QTemporaryDir dir;
        const QString original = dir.filePath(u"anlage.csv"_s);
        // 40 rows whose checksums all fit the start settings, so none is rejected for its
        // checksum.
        QList<Row> rows = steadyRows(40);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The values grow with the row, so the last row shows which answer arrived last.
            rows[i].sample = sample(quint32(2100000 + i * 12345), quint16(200 + i));
            rows[i].checksum = SimulatedTransmitter::startBlock().crc();
        }
        QVERIFY(writeFile(original, recordingBytes(rows)));

        WindowFixture f;
        // At speed 20, with polling every 10 ms, rows come more slowly than requests.
        ReplaySetup setup = prepareReplay({original, {}, 20});
        QVERIFY(setup.replay);
        f.device.setStoredBlock(setup.block);
        f.device.setReplay(std::move(setup.replay), setup.note.toStdString());
        const QString copy = dir.filePath(u"wiedergabe.csv"_s);
        TForm1 *form = f.start();
        // The file question is answered with `copy`, so "Aufzeichnen" starts recording without a
        // dialog.
        form->setPrompts({.askFilePath = [copy](const TForm1::FileQuestion &) { return copy; }});
        f.ui()->BtnAufzeichnen->click();
        QVERIFY(form->isRecording());
        form->setPollingInterval(10);
        form->show();
        f.device.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(f.device.replayEnded(), Patience);
        // The last row, i = 39, has temperature 200 + 39 = 239, shown as "23,9 °C".
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->TempLabel->text(), u"23,9 °C"_s, Patience);
        // The last row's conductivity is 2100000 + 39 * 12345 = 2581455, shown as "2.581,455 µS".
        QCOMPARE(f.ui()->LFLabelKomp->text(), u"2.581,455 µS"_s);
        QVERIFY(form->protocolLines().contains(setup.note));
        // A second click stops the recording, so the file is complete before it is read.
        f.ui()->BtnAufzeichnen->click();

        const QStringList expected = valuesOf(original);
        const QStringList recorded = valuesOf(copy);
        QVERIFY(!recorded.isEmpty());
        // The last row is always answered, because it is the newest when it falls due.
        QCOMPARE(recorded.last(), expected.last());
        // Each recorded row must appear in the original after the previous match, so rows may be
        // missing but never repeated or reordered.
        qsizetype at = 0;
        for (const QString &row : recorded) {
            at = expected.indexOf(row, at);
            QVERIFY2(at >= 0, qPrintable(row));
            ++at;
        }
        // The trend holds at least every recorded sample.
        QVERIFY(form->trend().size() >= recorded.size());
        qInfo("%lld of %lld rows reached the new recording at speed 20, polling every 10 ms",
              static_cast<long long>(recorded.size()), static_cast<long long>(expected.size()));
    }
};

// This test opens windows, so it needs the full GUI application.
QTEST_MAIN(TstReplay)
#include "tst_replay.moc"
