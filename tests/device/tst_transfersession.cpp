// The receive decisions without a window: which answer ends which transfer,
// what each report means, and when the settings shown are asked for.

#include "device/transfersession.h"

#include "device/reporttesting.h"
#include "device/simulatedtransmitter.h"
#include "device/wireformat.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::Reception;
using tavix::device::TransferSession;
using Action = Reception::Action;
using Transfer = TransferSession::Transfer;
namespace wire = tavix::wire;

// Registers wire::Report as a metatype so it can be a QTest data column and be read back with
// QFETCH in both data-driven tests.
Q_DECLARE_METATYPE(tavix::wire::Report)

namespace {

wire::ConfigBlock startBlock()
{
    // Every configuration answer in these tests is built from the simulated transmitter's start
    // block, so only fields a test changes on purpose differ.
    return tavix::device::SimulatedTransmitter::startBlock();
}

wire::Report withCrcBroken(wire::Report report)
{
    // Flips the lowest bit of byte 20 after the answer was built, so the checksum no longer fits
    // the contents; the "broken read" row expects this to fail the read instead of applying it.
    report[20] ^= 0x01;
    return report;
}

wire::Report measurement(quint16 configCrc, quint8 lengthByte = wire::MeasurementAnswerLength)
{
    wire::LiveSample values;
    values.temperatureRaw = 235;
    wire::Report report = wire::measurementAnswer(configCrc, 0, 5, values, 0x1234);
    // Overwrites byte 1 after building, so a caller can forge a wrong length; with the default the
    // byte keeps the builder's value, which the "wrong length" row's expected text gives as 29.
    report[1] = lengthByte;
    return report;
}

// The command of some settings shown.
wire::Report shownCommand()
{
    // A default DeviceConfig stands for the settings on screen; measurements whose config CRC
    // equals this frame's CRC count as matching.
    return wire::BuildConfigFrame(tavix::DeviceConfig{});
}

} // namespace

// Tests TransferSession::receive without any window: which pending transfer a report ends, the
// Action it yields, the log lines it produces, and whether the settings callback is invoked.
class TstTransferSession : public QObject
{
    Q_OBJECT

private slots:
    // Only the answer of the transfer waiting ends it; every other
    // configuration answer is logged and changes nothing.
    void answersEndOnlyTheirTransfer_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<wire::Report>("report");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("pendingAfter");
        QTest::addColumn<QString>("firstLine"); // after the dump

        const wire::Report written = wire::configAnswer('s', startBlock());
        const wire::Report read = wire::configAnswer('S', startBlock());
        // Enums are stored as int columns, so each row casts them; the test casts them back before
        // comparing.
        const auto row = [](const char *name, Transfer pending, const wire::Report &report, Action action,
                            Transfer after, const QString &line) {
            QTest::newRow(name) << int(pending) << report << int(action) << int(after) << line;
        };
        row("write confirmed", Transfer::Write, written, Action::FinishOk, Transfer::None,
            u"Config Senden empfangen"_s);
        row("read applied", Transfer::Read, read, Action::ApplyBlock, Transfer::None, u"Config lesen empfangen"_s);
        row("read for the comparison", Transfer::Compare, read, Action::CompareBlock, Transfer::None,
            u"Config lesen empfangen"_s);
        row("write answer while comparing", Transfer::Compare, written, Action::None, Transfer::Compare,
            u"Config Senden empfangen: nicht erwartet, verworfen"_s);
        row("write answer while reading", Transfer::Read, written, Action::None, Transfer::Read,
            u"Config Senden empfangen: nicht erwartet, verworfen"_s);
        row("read answer while writing", Transfer::Write, read, Action::None, Transfer::Write,
            u"Config lesen empfangen: nicht erwartet, verworfen"_s);
        row("read answer given up", Transfer::None, read, Action::None, Transfer::None,
            u"Config lesen empfangen: nicht erwartet, verworfen"_s);
        row("broken read", Transfer::Read, withCrcBroken(read), Action::FailTransfer, Transfer::None,
            u"Config lesen empfangen"_s);
        row("error answer", Transfer::Write, wire::errorAnswer("E"), Action::FailTransfer, Transfer::None,
            u"Kommunikationsfehler"_s);
        row("measurement while reading", Transfer::Read, measurement(wire::frameCrc(shownCommand())),
            Action::Sample, Transfer::Read, u"Messdaten empfangen"_s);
        row("other error answer", Transfer::Write, wire::errorAnswer("C"), Action::FailTransfer, Transfer::None,
            u"Fehler unbekannt"_s);
        // A zeroed report with only bytes 0 and 3 set fits none of the answer builders used above;
        // the row expects no action, the write still pending, and nothing at log index 8.
        wire::Report text{};
        text[0] = 'C';
        text[3] = 'V';
        row("unknown type", Transfer::Write, text, Action::None, Transfer::Write, QString());
    }

    void answersEndOnlyTheirTransfer()
    {
        QFETCH(int, pending);
        QFETCH(wire::Report, report);
        QFETCH(int, action);
        QFETCH(int, pendingAfter);
        QFETCH(QString, firstLine);

        TransferSession session;
        // The pending transfer is started before receiving, since receive decides by what is
        // waiting; Transfer::None leaves nothing waiting, as in "read answer given up".
        session.begin(Transfer(pending));
        // shownCommand is passed as a callable rather than a built frame, so receive can build the
        // settings only when it needs them.
        const Reception r = session.receive(report.data(), shownCommand);
        QCOMPARE(int(r.action), action);
        QCOMPARE(int(session.pending()), pendingAfter);
        // What a report ends is what was waiting; what it leaves waiting, it did not end.
        QCOMPARE(r.transfer, pendingAfter == pending ? Transfer::None : Transfer(pending));
        // The first eight lines are the report dump, so index 8 is the first decision line;
        // reports with eight or fewer lines are compared against an empty string.
        QCOMPARE(r.lines.size() > 8 ? r.lines.at(8) : QString(), firstLine);
    }

    void aReadCarriesItsBlockAndSwitchingPoints()
    {
        wire::ConfigBlock b = startBlock();
        b.redFrom = 11;
        b.redTo = 22;
        b.greenFrom = 33;
        b.greenTo = 44;
        TransferSession session;
        session.begin(Transfer::Read);
        const wire::Report read = wire::configAnswer('S', b);
        const Reception r = session.receive(read.data(), shownCommand);
        // The block read is passed back unchanged, field for field, so the caller can apply it.
        QCOMPARE(r.block, b);
        // After the four header checks a read lists the four LED switching points, each formatted
        // with its value, e.g. "LED rot min in 1/10 µS: 11".
        QCOMPARE(r.lines.mid(8), (QStringList{u"Config lesen empfangen"_s, u"Länge OK"_s, u"Gerätetyp OK"_s,
                                              u"Version OK"_s, u"CRC OK:"_s,
                                              u"LED rot min in 1/10 µS: %1"_s.arg(b.redFrom),
                                              u"LED rot max in 1/10 µS: %1"_s.arg(b.redTo),
                                              u"LED gruen min in 1/10 µS: %1"_s.arg(b.greenFrom),
                                              u"LED gruen max in 1/10 µS: %1"_s.arg(b.greenTo)}));
    }

    // The comparison shows any block that passed its checks; it never
    // carries switching-point lines, which belong to applying a block.
    void aComparisonReadKeepsAnUnknownRange()
    {
        wire::ConfigBlock block = startBlock();
        // Index 20 is one the read path rejects as an unknown range, as the next test shows; the
        // comparison must still pass it through.
        block.rangeIndex = 20;
        TransferSession session;
        session.begin(Transfer::Compare);
        const wire::Report read = wire::configAnswer('S', block);
        const Reception r = session.receive(read.data(), shownCommand);
        QCOMPARE(r.action, Action::CompareBlock);
        QCOMPARE(r.block, block);
        // "CRC OK:" being last proves no switching-point lines were appended for a comparison.
        QCOMPARE(r.lines.last(), u"CRC OK:"_s);
    }

    void aReadOfAnUnknownRangeFails()
    {
        wire::ConfigBlock block = startBlock();
        block.rangeIndex = 20;
        TransferSession session;
        session.begin(Transfer::Read);
        const wire::Report read = wire::configAnswer('S', block);
        const Reception r = session.receive(read.data(), shownCommand);
        QCOMPARE(r.action, Action::FailTransfer);
        QCOMPARE(r.lines.last(), u"Messbereich NOK: 20"_s);
        // The user-facing text also ends with the rejected range index, not only the log.
        QVERIFY(r.text.endsWith(u"20"_s));
    }

    // The settings shown are built, and their command logged, only for a
    // measurement that passed its header checks.
    void measurementsAskForTheSettingsOnlyWhenTheHeaderIsGood_data()
    {
        QTest::addColumn<wire::Report>("report");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("lastLines");

        // CRC of the shown settings; the "other configuration" row adds one so the header passes
        // but the configuration differs.
        const quint16 shown = wire::frameCrc(shownCommand());
        QTest::newRow("matching") << measurement(shown) << int(Action::Sample) << true
                                  << QStringList{u"CRC Empfangen: 1234"_s};
        QTest::newRow("other configuration")
            << measurement(quint16(shown + 1)) << int(Action::Mismatch) << true
            << QStringList{u"CRC Empfangen: "_s + QString::asprintf("%04X", shown + 1),
                           u"CRC Konfig: "_s + QString::asprintf("%04X", shown)};
        // A length byte of 28 fails the header check before the settings are consulted, so the
        // action is Rejected and the callback is never called.
        QTest::newRow("wrong length") << measurement(shown, 28) << int(Action::Rejected) << false
                                      << QStringList{u"Länge NOK: Erwartet 29, empfangen: 28"_s};
    }

    void measurementsAskForTheSettingsOnlyWhenTheHeaderIsGood()
    {
        QFETCH(wire::Report, report);
        QFETCH(int, action);
        QFETCH(bool, asked);
        QFETCH(QStringList, lastLines);

        TransferSession session;
        int calls = 0;
        // Counts invocations of the settings callback so the test can tell whether receive asked
        // for the shown settings.
        const Reception r = session.receive(report.data(), [&calls] {
            ++calls;
            return shownCommand();
        });
        QCOMPARE(int(r.action), action);
        // When asked, the callback runs exactly once per report, never more.
        QCOMPARE(calls, asked ? 1 : 0);
        // Even a rejected report is still classified as a measurement.
        QVERIFY(r.isMeasurement());
        QCOMPARE(r.lines.mid(r.lines.size() - lastLines.size()), lastLines);
        // The "Config:" line is logged exactly when the settings command was built.
        QCOMPARE(r.lines.contains(u"Config:"_s), asked);
        QCOMPARE(r.measurement.sample.temperatureRaw, quint16(235));
    }
};

// Runs without a QApplication, so TransferSession must work without any GUI or event loop.
QTEST_APPLESS_MAIN(TstTransferSession)
#include "tst_transfersession.moc"
