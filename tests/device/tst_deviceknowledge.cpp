// What the program knows of the device, after what happened, in order: the
// configuration it holds, and where a configuration stands for the record.

#include "device/deviceknowledge.h"
#include "device/simulatedtransmitter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::DeviceKnowledge;
using Kind = DeviceKnowledge::Kind;
using Unknown = DeviceKnowledge::Unknown;
namespace wire = tavix::wire;

namespace {

// Configuration n: the start configuration with the green LED's upper point at n.
wire::ConfigBlock block(int n)
{
    // Only greenTo differs from the start block, so blocks with different n compare unequal, and
    // the tables rely on their checksums differing too, as "m 5" contradicting "w 2" shows.
    wire::ConfigBlock b = tavix::device::SimulatedTransmitter::startBlock();
    b.greenTo = n;
    return b;
}

QDateTime minute(int m)
{
    // A negative minute gives a null QDateTime, which is how the tables write "no time";
    // minute(10) is 09:10 on one fixed day, and QTime needs m within 0 to 59.
    return m < 0 ? QDateTime() : QDateTime(QDate(2026, 12, 17), QTime(9, m));
}

// Events: "connect", "unplug", "w n minute" (written), "r n minute" (read),
// "c n minute" (read for a comparison), "m n minute" (a measurement reported
// configuration n's checksum).
DeviceKnowledge after(const QStringList &events)
{
    // The knowledge starts without any connection; the standing rows feed transfers and
    // measurements without "connect", so these work on a fresh object too.
    DeviceKnowledge knowledge;
    for (const QString &event : events) {
        // "w 1 10" splits into {"w", "1", "10"}; "connect" and "unplug" have a single part, so
        // part[1] and part[2] are only read in the else branch.
        const QStringList part = event.split(u' ');
        if (part[0] == u"connect") {
            // Every "connect" reports the same identity, so a reconnection in the tables is the
            // same device coming back.
            knowledge.connected({u"QOB"_s, u"Tavix-2xAnalog"_s, u"T2A-0815"_s});
        } else if (part[0] == u"unplug") {
            knowledge.disconnected();
        } else {
            // For an "m" event the block is only built to take its checksum; the measurement
            // passes nothing else.
            const wire::ConfigBlock b = block(part[1].toInt());
            const QDateTime at = minute(part[2].toInt());
            // Any tag other than w, r or c falls through to reported, so a mistyped tag becomes a
            // measurement.
            if (part[0] == u"w")
                knowledge.written(b, at);
            else if (part[0] == u"r")
                knowledge.read(b, at);
            else if (part[0] == u"c")
                knowledge.readForComparison(b, at);
            else
                knowledge.reported(b.crc(), at);
        }
    }
    return knowledge;
}

} // namespace

class TstDeviceKnowledge : public QObject
{
    Q_OBJECT

private slots:
    // The configuration the device holds: known from a transfer until a
    // measurement contradicts it or the connection ends.
    void theDevicesConfiguration_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("known"); // the configuration's n; -1: not known
        // Only checked where known is -1, since a known block has no reason for being unknown.
        QTest::addColumn<int>("why");
        QTest::addColumn<int>("reported"); // n of the checksum reported in this connection; -1: none
        // Connecting alone reads nothing, so the reason is NotRead and no checksum has been
        // reported.
        QTest::newRow("connected") << QStringList{u"connect"_s} << -1 << int(Unknown::NotRead) << -1;
        QTest::newRow("read") << QStringList{u"connect"_s, u"r 1 10"_s} << 1 << 0 << -1;
        QTest::newRow("written over a read") << QStringList{u"connect"_s, u"r 1 10"_s, u"w 2 11"_s} << 2 << 0 << -1;
        // A read for a comparison both makes the block known and counts as the device reporting
        // its checksum.
        QTest::newRow("read for a comparison") << QStringList{u"connect"_s, u"c 3 10"_s} << 3 << 0 << 3;
        QTest::newRow("a measurement agrees") << QStringList{u"connect"_s, u"w 2 10"_s, u"m 2 11"_s} << 2 << 0 << 2;
        // A measurement with configuration 5's checksum drops the written block 2, gives the
        // reason Changed and keeps 5 as the reported checksum.
        QTest::newRow("a measurement contradicts") << QStringList{u"connect"_s, u"w 2 10"_s, u"m 5 11"_s} << -1
                                                   << int(Unknown::Changed) << 5;
        // Unplugging forgets the reported checksum along with the block, and the reason becomes
        // Unplugged.
        QTest::newRow("unplugged") << QStringList{u"connect"_s, u"w 2 10"_s, u"m 2 11"_s, u"unplug"_s} << -1
                                   << int(Unknown::Unplugged) << -1;
        // Connecting again does not bring back block 2 from before the unplug, and the reason goes
        // back to NotRead.
        QTest::newRow("plugged in again") << QStringList{u"connect"_s, u"w 2 10"_s, u"unplug"_s, u"connect"_s} << -1
                                          << int(Unknown::NotRead) << -1;
    }

    void theDevicesConfiguration()
    {
        QFETCH(QStringList, events);
        QFETCH(int, known);
        QFETCH(int, why);
        QFETCH(int, reported);
        const DeviceKnowledge knowledge = after(events);
        // Both sides are std::optional<ConfigBlock>, so "not known" is compared as nullopt rather
        // than skipped.
        QCOMPARE(knowledge.block(), known < 0 ? std::nullopt : std::optional(block(known)));
        // The reason is only defined while no block is known.
        if (known < 0)
            QCOMPARE(int(knowledge.whyUnknown()), why);
        // The reported checksum is taken from block(reported) in the same way after() produces it
        // for "m" and "c" events.
        QCOMPARE(knowledge.reportedCrc(), reported < 0 ? std::nullopt : std::optional(block(reported).crc()));
    }

    // Where configuration 1 stands for the record after what happened.
    void standing_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("atMinute");
        // A null confirmation time stands for "never confirmed", in the same way as minute(-1).
        QTest::addColumn<int>("confirmedMinute"); // -1: not confirmed
        QTest::newRow("nothing") << QStringList{} << int(Kind::NotOnDevice) << -1 << -1;
        QTest::newRow("written") << QStringList{u"w 1 10"_s} << int(Kind::Written) << 10 << -1;
        // "at" stays at the write's minute 10, and the confirmation follows the latest agreeing
        // measurement, 12, not the first one at 11.
        QTest::newRow("written, then confirmed") << QStringList{u"w 1 10"_s, u"m 1 11"_s, u"m 1 12"_s}
                                                 << int(Kind::Written) << 10 << 12;
        QTest::newRow("confirmed before the write is no confirmation of it")
            << QStringList{u"m 1 9"_s, u"w 1 10"_s} << int(Kind::Written) << 10 << -1;
        QTest::newRow("read") << QStringList{u"r 1 10"_s} << int(Kind::Read) << 10 << -1;
        // A measurement with another checksum removes configuration 1 from the device for the
        // record.
        QTest::newRow("the device reports another") << QStringList{u"w 1 10"_s, u"m 2 11"_s} << int(Kind::NotOnDevice)
                                                    << -1 << -1;
        QTest::newRow("another written since") << QStringList{u"w 1 10"_s, u"w 2 11"_s} << int(Kind::NotOnDevice) << -1
                                               << -1;
        // Without a transfer, a measurement alone makes the configuration Confirmed at the
        // measurement's minute.
        QTest::newRow("only a measurement") << QStringList{u"m 1 10"_s} << int(Kind::Confirmed) << 10 << -1;
        // The measurement's checksum stood for what the device held before the transfer.
        QTest::newRow("measured, then another written") << QStringList{u"m 1 10"_s, u"w 2 11"_s}
                                                        << int(Kind::NotOnDevice) << -1 << -1;
        QTest::newRow("measured, then another read") << QStringList{u"m 1 10"_s, u"r 2 11"_s}
                                                     << int(Kind::NotOnDevice) << -1 << -1;
        // Writing the block that was just measured gives Written at the write's minute, and the
        // earlier measurement does not count as its confirmation.
        QTest::newRow("measured, then the same written") << QStringList{u"m 1 10"_s, u"w 1 11"_s}
                                                         << int(Kind::Written) << 11 << -1;
        // A read for a comparison stands like a measurement: Confirmed at its own minute.
        QTest::newRow("read for a comparison") << QStringList{u"c 1 10"_s} << int(Kind::Confirmed) << 10 << -1;
        QTest::newRow("unplugged: what was written stays written")
            << QStringList{u"connect"_s, u"w 1 10"_s, u"unplug"_s} << int(Kind::Written) << 10 << -1;
        // No "unplug" comes before this "connect"; the new connection alone drops the earlier
        // write to NotOnDevice.
        QTest::newRow("plugged in again") << QStringList{u"w 1 10"_s, u"connect"_s} << int(Kind::NotOnDevice) << -1
                                          << -1;
        // After reconnecting, the agreeing measurement gives Confirmed at minute 12, not Written.
        QTest::newRow("plugged in again and measured") << QStringList{u"w 1 10"_s, u"connect"_s, u"m 1 12"_s}
                                                       << int(Kind::Confirmed) << 12 << -1;
    }

    void standing()
    {
        QFETCH(QStringList, events);
        QFETCH(int, kind);
        QFETCH(int, atMinute);
        QFETCH(int, confirmedMinute);
        // -1 columns turn into null times through minute(), matching the Standing's empty fields.
        const DeviceKnowledge::Standing expected{Kind(kind), minute(atMinute), minute(confirmedMinute)};
        // Standing is looked up by checksum, so only block(1)'s checksum ties the query to
        // configuration 1.
        QCOMPARE(after(events).standingOf(block(1).crc()), expected);
    }
};

// No QApplication is created, only a core application, since the tests need no widgets.
QTEST_GUILESS_MAIN(TstDeviceKnowledge)
#include "tst_deviceknowledge.moc"
