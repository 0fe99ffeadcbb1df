// The journal as the program keeps it: "Schreiben", "Lesen", "Öffnen" and
// "Speichern unter" through the main window, the real reader thread and the
// simulated transmitter, then the file checked, tampered with, and written
// while the disk is full.

#include "app/windowfixture.h"

#include "compare/configfields.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "journal/journal.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::Literals::StringLiterals;
namespace journal = tavix::journal;
namespace wire = tavix::wire;

namespace {

[[nodiscard]] bool plugIn(WindowFixture &f)
{
    f.device.plugIn();
    return QTest::qWaitFor([&f] { return f.form1()->easyHID()->IsConnected(); }, 5000);
}

QList<QByteArray> fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeLines(const QString &path, const QList<QByteArray> &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray &line : lines)
        file.write(line + '\n');
}

// A write, a read, a file saved and opened again: the program's own entries.
struct Day
{
    WindowFixture f;
    TForm1 *form = nullptr;
    QStringList messages;
    QString file;

    bool run()
    {
        wire::ConfigBlock device = tavix::device::SimulatedTransmitter::startBlock();
        device.linearCoefficient = 25;
        f.device.setStoredBlock(device);
        form = f.start();
        form->StopLivePolling();
        file = f.dir.filePath(u"anlage3.qob"_s);
        form->setPrompts({.askFilePath = [this](const TForm1::FileQuestion &) { return file; },
                          .showMessage = [this](const QString &text) { messages << text; }});
        if (!plugIn(f))
            return false;
        Ui::TForm1 *ui = f.ui();
        TForm2 *progress = f.windows->form2();

        ui->BtnLesen->click(); // the device's configuration onto the screen
        if (!QTest::qWaitFor([progress] { return !progress->isVisible(); }, 5000))
            return false;
        ui->FloatSpinEdit_g_max->setValue(2500);
        ui->BtnSchreiben->click();
        if (!QTest::qWaitFor([progress] { return !progress->isVisible(); }, 5000))
            return false;
        ui->Speichernunter1->trigger();
        ui->SE_TK_LIN->setValue(4.0);
        ui->ffnen1->trigger(); // back to what was saved
        return messages.isEmpty();
    }
};

} // namespace

class TstJournalFlow : public QObject
{
    Q_OBJECT

private slots:
    void aWorkingDayIsRecorded()
    {
        Day day;
        QVERIFY(day.run());
        journal::Journal &j = day.f.windows->journal().journal();
        QCOMPARE(j.pendingCount(), 0);

        journal::Journal fromDisk(day.f.journalPath());
        QVERIFY(fromDisk.open().intact());
        const QList<journal::JournalRecord> records = fromDisk.entries();
        QCOMPARE(records.size(), 4);
        QList<journal::Action> actions;
        for (const journal::JournalRecord &r : records)
            actions << r.entry.action;
        QCOMPARE(actions, (QList<journal::Action>{journal::Action::Read, journal::Action::Write, journal::Action::Save,
                                                   journal::Action::Open}));

        const journal::JournalEntry &read = records.at(0).entry;
        QCOMPARE(read.product, u"Tavix-2xAnalog (simulated)"_s);
        QCOMPARE(read.checksumAfter, std::optional<quint16>(f_crcOfDevice()));
        QVERIFY(read.configuration.contains(journal::Setting{u"coefficient"_s, u"2,5 %/K"_s}));

        // The device's configuration was known from the read: old -> new.
        const journal::JournalEntry &write = records.at(1).entry;
        QCOMPARE(write.checksumBefore, std::optional<quint16>(f_crcOfDevice()));
        QCOMPARE(write.checksumAfter, std::optional<quint16>(day.f.device.storedBlock().crc()));
        QCOMPARE(write.changes, (QList<journal::Change>{{u"greenRange"_s, u"0 – 3.000 µS/cm"_s, u"0 – 2.500 µS/cm"_s}}));
        QVERIFY(write.configuration.isEmpty());

        // Saved and opened: the same file, its hash, and what opening changed.
        const journal::JournalEntry &save = records.at(2).entry;
        const journal::JournalEntry &open = records.at(3).entry;
        QCOMPARE(save.path, QDir::toNativeSeparators(day.file));
        QFile saved(day.file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(save.sha256, QString::fromLatin1(QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha256).toHex()));
        QCOMPARE(open.sha256, save.sha256);
        QCOMPARE(open.changes, (QList<journal::Change>{{u"coefficient"_s, u"4,0 %/K"_s, u"2,5 %/K"_s}}));
        QCOMPARE(open.checksumAfter, save.checksumAfter);
    }

    // The program's own file, tampered with by hand: each way is found and
    // the entry named.
    void tamperingIsFound_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("problem");
        QTest::newRow("one line edited") << u"edit"_s << int(journal::Problem::Changed);
        QTest::newRow("one line deleted") << u"delete"_s << int(journal::Problem::Missing);
        QTest::newRow("two lines swapped") << u"swap"_s << int(journal::Problem::Reordered);
    }

    void tamperingIsFound()
    {
        QFETCH(QString, how);
        QFETCH(int, problem);
        Day day;
        QVERIFY(day.run());
        QList<QByteArray> lines = fileLines(day.f.journalPath());
        QCOMPARE(lines.size(), 4);
        if (how == u"edit"_s)
            lines[1].replace("2.500", "2.400"); // the write's new green range
        else if (how == u"delete"_s)
            lines.removeAt(1);
        else
            lines.swapItemsAt(1, 2);
        writeLines(day.f.journalPath(), lines);

        journal::Journal &j = day.f.windows->journal().journal();
        const journal::Verification &v = j.verify();
        QVERIFY(!v.intact());
        QVERIFY(v.firstBroken());
        // The second entry is the one edited, missing or out of its place.
        QCOMPARE(v.firstBroken()->firstBreak.line, qint64(2));
        QCOMPARE(int(v.firstBroken()->firstBreak.problem), problem);
    }

    // The journal an earlier version kept in its own folder: the start moves
    // it, and the day's entries continue its chain.
    void aFormerJournalGoesOnAfterTheStart()
    {
        WindowFixture f;
        f.formerJournalPath = f.dir.filePath(u"Tavix-Analog/journal.jsonl"_s);
        journal::Journal former(f.formerJournalPath);
        former.open();
        journal::JournalEntry entry;
        entry.time = QDateTime::currentDateTime().addDays(-30);
        entry.user = u"techniker"_s;
        entry.computer = u"PC-LABOR"_s;
        entry.action = journal::Action::Read;
        for (int n = 0; n < 2; ++n)
            QVERIFY(former.append(entry).written);
        const QList<QByteArray> formerLines = fileLines(f.formerJournalPath);

        TForm1 *form = f.start();
        form->StopLivePolling();
        QVERIFY(plugIn(f));
        QVERIFY(!QFileInfo::exists(f.formerJournalPath));
        QVERIFY(form->protocolLines().join(u'\n').contains(u"Journal moved from "_s));
        f.ui()->BtnSchreiben->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);

        const QList<QByteArray> lines = fileLines(f.journalPath());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.mid(0, 2), formerLines);
        journal::Journal now(f.journalPath());
        QVERIFY2(now.open().intact(), qPrintable(now.verification().text()));
        QCOMPARE(now.entries().last().entry.action, journal::Action::Write);
        QCOMPARE(now.entries().last().entry.sequence, qint64(3));
    }

#ifdef Q_OS_UNIX
    // Disk full while the entry of a write is appended: the device is
    // written all the same, the user is told, and the entry is written once
    // there is room again.
    void aFullDiskDoesNotStopTheWrite()
    {
        Day day;
        QVERIFY(day.run());
        TForm1 *form = day.form;
        const QByteArray before = [&] {
            QFile file(day.f.journalPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit limit = old;
        limit.rlim_cur = rlim_t(before.size());
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        auto restore = qScopeGuard([&] { setrlimit(RLIMIT_FSIZE, &old); });

        f_write(day, 1500);
        QTRY_COMPARE_WITH_TIMEOUT(day.f.device.storedBlock(), wire::configBlockFrom(form->settings().read()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(day.messages.size(), 1, 5000);
        QCOMPARE(day.f.windows->journal().journal().pendingCount(), 1);
        QFile file(day.f.journalPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before); // no partial line

        restore.dismiss();
        QVERIFY(setrlimit(RLIMIT_FSIZE, &old) == 0);
        f_write(day, 1000); // the next entry takes the waiting one along
        QTRY_COMPARE_WITH_TIMEOUT(day.f.windows->journal().journal().pendingCount(), 0, 5000);
        journal::Journal fromDisk(day.f.journalPath());
        QVERIFY(fromDisk.open().intact());
        QCOMPARE(fromDisk.entries().size(), 6);
    }
#endif

private:
    static quint16 f_crcOfDevice()
    {
        wire::ConfigBlock device = tavix::device::SimulatedTransmitter::startBlock();
        device.linearCoefficient = 25;
        return device.crc();
    }

    static void f_write(Day &day, double greenTo)
    {
        day.f.ui()->FloatSpinEdit_g_max->setValue(greenTo);
        day.f.ui()->BtnSchreiben->click();
        QTRY_VERIFY_WITH_TIMEOUT(!day.f.windows->form2()->isVisible(), 5000);
    }
};

QTEST_MAIN(TstJournalFlow)
#include "tst_journalflow.moc"
