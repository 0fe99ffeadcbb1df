// The release rules of a forced test current, without a window or a device:
// scripts of what happens (forcing, releasing, failed sends, unplugging,
// another device, a crash) and the commands that reach the device.

#include "device/forcedoutputs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::DeviceIdentity;
using tavix::device::ForcedOutputs;
namespace wire = tavix::wire;

namespace {

// The device's side: commands as short words ("4,0 mA", "frei"), and sends
// that fail while `failing`.
struct Line
{
    // Drives a ForcedOutputs through scripted steps against a fake line that stands in for the
    // device, then checks three things: the words the device received, whether a forcing is still
    // known, and whether the note file exists on disk. Line's send() callback turns each wire
    // command back into a short word. While `failing` is set, sends return false and record
    // nothing. run() turns each step word into one ForcedOutputs call, or into a change to the
    // line, in the order given. Each row uses a fresh temporary directory, so it starts with no
    // note from another row.
    QStringList received;
    bool failing = false;

    // The callback holds this Line by pointer, so the Line must outlive the ForcedOutputs that
    // uses it. Both tests declare the Line first, so it is destroyed last.
    ForcedOutputs::Send send()
    {
        return [this](const wire::Report &command) {
            // A failing send returns false and appends nothing, so a failed command never appears
            // in `received`.
            if (failing)
                return false;
            if (command == wire::outputRelease()) {
                received << u"frei"_s;
                return true;
            }
            // Finds the current by comparing the command with the encoding of every value from 0
            // to 255 tenths. For example, 40 gives 40 / 10.0 = 4.0, formatted as "4.0" and written
            // "4,0 mA". A command that is neither a release nor a test current is recorded as "?"
            // and still reported as sent.
            for (int tenths = 0; tenths <= 255; ++tenths) {
                if (command == wire::outputTest(quint8(tenths))) {
                    received << QString::number(tenths / 10.0, 'f', 1).replace(u'.', u',') + u" mA"_s;
                    return true;
                }
            }
            received << u"?"_s;
            return true;
        };
    }
};

DeviceIdentity device(const QString &name)
{
    // "A", "B": two devices of one type with serial numbers; "-": one without.
    return {u"QOB"_s, u"Tavix-2xAnalog"_s, name == u"-"_s ? QString() : u"T2A-"_s + name};
}

// Runs the steps: "connect A", "unplug", "force 40", "release", "fail",
// "heal", "retry" (waits for the retry), "exit" (the program's end).
void run(ForcedOutputs &outputs, Line &line, const QStringList &steps)
{
    // Each step is split on blanks; "connect" and "force" take their argument from the second
    // word.
    for (const QString &step : steps) {
        const QStringList word = step.split(u' ');
        if (word[0] == u"connect")
            outputs.deviceConnected(device(word[1]));
        else if (word[0] == u"unplug")
            outputs.deviceDisconnected();
        else if (word[0] == u"force")
            outputs.force(quint8(word[1].toInt()));
        else if (word[0] == u"release")
            outputs.release();
        else if (word[0] == u"fail")
            line.failing = true;
        else if (word[0] == u"heal")
            line.failing = false;
        else if (word[0] == u"retry")
            QTest::qWait(ForcedOutputs::RetryMs + 300);
        else if (word[0] == u"exit")
            outputs.releaseBeforeExit();
        else
            QFAIL(qPrintable(u"unknown step "_s + step));
    }
}

} // namespace

// Each row starts a ForcedOutputs on a note path in an empty directory. The second test first
// leaves a note from an earlier instance at that path.
class TstForcedOutputs : public QObject
{
    Q_OBJECT

private slots:
    // What reaches the device, whether a current is still known forced, and
    // whether the note for the next start is there.
    void releaseRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<bool>("stillForced");
        QTest::newRow("forced, released")
            << QStringList{u"connect A"_s, u"force 40"_s, u"force 80"_s, u"release"_s}
            << QStringList{u"4,0 mA"_s, u"8,0 mA"_s, u"frei"_s} << false;
        // The release sent while failing leaves no trace, so only the retry after "heal" produces
        // "frei".
        QTest::newRow("a failed release is tried again")
            << QStringList{u"connect A"_s, u"force 40"_s, u"fail"_s, u"release"_s, u"heal"_s, u"retry"_s}
            << QStringList{u"4,0 mA"_s, u"frei"_s} << false;
        // No timed retry is waited for here: reconnecting the same device is enough for the owed
        // release to go out.
        QTest::newRow("a failed release, unplugged and back")
            << QStringList{u"connect A"_s, u"force 40"_s, u"fail"_s, u"release"_s, u"unplug"_s, u"heal"_s, u"connect A"_s}
            << QStringList{u"4,0 mA"_s, u"frei"_s} << false;
        QTest::newRow("unplugged while forced, back")
            << QStringList{u"connect A"_s, u"force 50"_s, u"unplug"_s, u"connect A"_s}
            << QStringList{u"5,0 mA"_s, u"frei"_s} << false;
        // B differs from A only by its serial number, yet nothing is sent to it, and both the
        // forcing and the note stay.
        QTest::newRow("another device comes, then the forced one")
            << QStringList{u"connect A"_s, u"force 50"_s, u"unplug"_s, u"connect B"_s}
            << QStringList{u"5,0 mA"_s} << true;
        QTest::newRow("released when the forced one is back after another")
            << QStringList{u"connect A"_s, u"force 50"_s, u"unplug"_s, u"connect B"_s, u"unplug"_s, u"connect A"_s}
            << QStringList{u"5,0 mA"_s, u"frei"_s} << false;
        // With both serial numbers empty, the returning device is taken as the forced one and
        // released.
        QTest::newRow("devices without serial numbers cannot be told apart")
            << QStringList{u"connect -"_s, u"force 50"_s, u"unplug"_s, u"connect -"_s}
            << QStringList{u"5,0 mA"_s, u"frei"_s} << false;
        // The send of 80 fails, so the known forcing stays at 40 tenths and the note remains.
        QTest::newRow("a forcing that was not sent leaves the one before")
            << QStringList{u"connect A"_s, u"force 40"_s, u"fail"_s, u"force 80"_s}
            << QStringList{u"4,0 mA"_s} << true;
        // Without a connected device, neither call sends anything and nothing counts as forced.
        QTest::newRow("nothing forced while unplugged")
            << QStringList{u"force 40"_s, u"release"_s} << QStringList{} << false;
        QTest::newRow("the program's end releases")
            << QStringList{u"connect A"_s, u"force 200"_s, u"exit"_s} << QStringList{u"20,0 mA"_s, u"frei"_s} << false;
        // The exit release cannot reach an unplugged device, so the forcing and its note outlive
        // the run.
        QTest::newRow("the program's end without the device keeps the note")
            << QStringList{u"connect A"_s, u"force 200"_s, u"unplug"_s, u"exit"_s} << QStringList{u"20,0 mA"_s} << true;
        // A release is sent even when nothing was forced.
        QTest::newRow("\"Messwert\" by hand with nothing forced")
            << QStringList{u"connect A"_s, u"release"_s} << QStringList{u"frei"_s} << false;
    }

    void releaseRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, received);
        QFETCH(bool, stillForced);
        QTemporaryDir dir;
        const QString note = dir.filePath(u"outputs-forced.json"_s);
        Line line;
        ForcedOutputs outputs(note, line.send());
        run(outputs, line, steps);
        QCOMPARE(line.received, received);
        QCOMPARE(outputs.forcing().has_value(), stillForced);
        // In every row, the note file exists exactly when a forcing is still known.
        QCOMPARE(QFile::exists(note), stillForced);
    }

    // A run that ended while forcing (a crash) left its note: the next start
    // releases the device it names as soon as that one is connected.
    void aNoteOfAnEarlierRun_data()
    {
        QTest::addColumn<QString>("forcedOn");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("the same device") << u"A"_s << QStringList{u"connect A"_s} << QStringList{u"frei"_s};
        QTest::newRow("another device first") << u"A"_s << QStringList{u"connect B"_s, u"unplug"_s, u"connect A"_s}
                                              << QStringList{u"frei"_s};
        QTest::newRow("a device without a serial number") << u"-"_s << QStringList{u"connect -"_s} << QStringList{u"frei"_s};
        QTest::newRow("an unreadable note") << u"?"_s << QStringList{u"connect B"_s} << QStringList{u"frei"_s};
    }

    void aNoteOfAnEarlierRun()
    {
        QFETCH(QString, forcedOn);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, received);
        QTemporaryDir dir;
        const QString note = dir.filePath(u"outputs-forced.json"_s);
        {
            Line crashed;
            // Ends without releasing, as a crash would.
            ForcedOutputs earlier(note, crashed.send());
            // In the unreadable case the earlier run forces on A; its note is then overwritten
            // below.
            earlier.deviceConnected(device(forcedOn == u"?"_s ? u"A"_s : forcedOn));
            QVERIFY(earlier.force(50));
        }
        if (forcedOn == u"?"_s) {
            QFile file(note);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // WriteOnly truncates, so the file holds only these bytes.
            file.write("\x01\x02 not a note");
        }
        QVERIFY(QFile::exists(note));
        Line line;
        ForcedOutputs outputs(note, line.send());
        // Even an unreadable note counts as owing a release.
        QVERIFY(outputs.releaseOwed());
        // Only a readable note can name the device and the 50 tenths forced earlier.
        if (forcedOn != u"?"_s) {
            QCOMPARE(outputs.forcing()->tenths, quint8(50));
            QCOMPARE(outputs.forcing()->device, device(forcedOn));
        }
        QSignalSpy released(&outputs, &ForcedOutputs::released);
        run(outputs, line, steps);
        QCOMPARE(line.received, received);
        // In every row, including the one where another device comes first, the release goes out
        // once and is reported as Leftover.
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.first().first().value<ForcedOutputs::Release>(), ForcedOutputs::Release::Leftover);
        // Once the leftover release is sent, the note is gone.
        QVERIFY(!QFile::exists(note));
    }
};

// The test needs no widgets, so it runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TstForcedOutputs)
#include "tst_forcedoutputs.moc"
