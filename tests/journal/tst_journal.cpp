// The change journal on files in a scratch folder: the line format, the chain
// across the lines and files, hand edits and damage found and named, broken
// files never written again, and writes that fail without losing an entry or
// leaving part of a line.

#include "journalfixture.h"

#include "i18n/messages.h"
#include "journal/journaltexts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using journal::Problem;
using tavix::i18n::rs;

// Registers Problem so that it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(journal::Problem)

namespace {

// What a user does to the journal file with an editor, or what damage does.
enum class Tamper {
    EditValue,
    DeleteMiddle,
    DeleteFirst,
    Swap,
    Duplicate,
    WindowsLineEnds,
    EmptyLine,
    Garbage,
    InvalidUtf8,
    HugeLine,
    LaterVersion,
    LastLineEndRemoved,
    PartialLineAppended,
    // Folder and DeviceFile are not byte edits: the test itself replaces the file, and tampered()
    // leaves the bytes as they are.
    Folder,
    DeviceFile,
};

QByteArray tampered(QList<QByteArray> lines, Tamper tamper)
{
    // Ends the file with a line end, as the journal's own files end.
    const auto joined = [](const QList<QByteArray> &l) { return l.join('\n') + '\n'; };
    switch (tamper) {
    case Tamper::EditValue:
        lines[1].replace("techniker", "technikex");
        break;
    case Tamper::DeleteMiddle:
        lines.removeAt(2);
        break;
    case Tamper::DeleteFirst:
        lines.removeFirst();
        break;
    case Tamper::Swap:
        lines.swapItemsAt(1, 2);
        break;
    case Tamper::Duplicate:
        lines.insert(3, lines[2]);
        break;
    case Tamper::WindowsLineEnds:
        return joined(lines).replace("\n", "\r\n");
    case Tamper::EmptyLine:
        lines.insert(2, QByteArray());
        break;
    case Tamper::Garbage:
        lines.insert(3, "<html>not a journal</html>");
        break;
    case Tamper::InvalidUtf8:
        // Puts bytes that are not UTF-8 into the fourth line.
        lines[3].replace("techniker", "techn\xff\xfe"
                                      "ker");
        break;
    case Tamper::HugeLine:
        // The value alone is MaxLineBytes long, so the whole line is longer than the limit.
        lines.insert(2, "{\"v\":1,\"user\":\"" + QByteArray(journal::MaxLineBytes, 'x') + "\"}");
        break;
    case Tamper::LaterVersion:
        // The fourth line then claims a format version the reader does not know.
        lines[3].replace("\"v\":1", "\"v\":2");
        break;
    case Tamper::LastLineEndRemoved:
        // The last line, sequence 5, stays readable but has no line end.
        return lines.join('\n');
    case Tamper::PartialLineAppended:
        return joined(lines) + lines[4].left(40);
    case Tamper::Folder:
    case Tamper::DeviceFile:
        break;
    }
    return joined(lines);
}

} // namespace

class TstJournal : public QObject
{
    Q_OBJECT

private slots:
    // ---- The line of an entry --------------------------------------------

    // Every field, texts with quotes, separators, line breaks and non-Latin
    // letters, reads back as it was written; the time keeps its offset.
    void everyFieldReadsBack()
    {
        // Sample entries 0 to 4 cover every action, one each.
        for (int n = 0; n < 5; ++n) {
            journal::JournalEntry e = sampleEntry(n);
            // A quote, a line break, a tab, non-Latin letters and an emoji all have to survive
            // escaping.
            e.user = u"Jürgen \"JM\" Müller\n\tΣ 测试 😀"_s;
            // A sequence of 0 is rejected by the parser and prev must be 64 lower-case hex digits.
            // The values are set so the entry reads back.
            e.sequence = 12;
            e.previousHash = sha256Hex("before");
            // Only the first entry, a write, carries a continuation, so that its fields are
            // round-tripped too.
            if (n == 0)
                e.continues = journal::Continuation{u"journal.jsonl"_s, Problem::Changed, 7, QString::fromLatin1(sha256Hex("old"))};
            const QByteArray line = journal::entryLine(e);
            // The line break in the user name must be escaped. A raw one would split the entry
            // over two file lines.
            QVERIFY(!line.contains('\n'));
            const journal::ParsedLine parsed = journal::parseEntryLine(line);
            QVERIFY2(parsed.entry, qPrintable(parsed.detail));
            QCOMPARE(*parsed.entry, e);
            // The offset comes from QTimeZone(7200): 7200 seconds is 2 hours, written as +02:00.
            QCOMPARE(journal::entryTimeText(parsed.entry->time), u"2024-05-01T%1+02:00"_s.arg(e.time.toString(u"HH:mm:ss"_s)));
            // Written again, the line is the same bytes.
            QCOMPARE(journal::entryLine(*parsed.entry), line);
        }
    }

    // A device commissioned in a series: its measuring point, its record
    // and the record's hash, on one line, and back.
    void aCommissioning()
    {
        journal::JournalEntry e;
        // QTimeZone(3600) is one hour, which gives +01:00 in the time below.
        e.time = QDateTime(QDate(2026, 12, 18), QTime(9, 30), QTimeZone(3600));
        e.user = u"techniker"_s;
        e.computer = u"PC-LABOR"_s;
        e.action = journal::Action::Commission;
        e.manufacturer = u"QOB"_s;
        e.product = u"Tavix-2xAnalog"_s;
        e.serial = u"SIM-S003"_s;
        e.tag = u"TT/103 \"Süd\""_s;
        e.path = u"/records/TT_103 _Süd__2026-12-18.pdf"_s;
        e.sha256 = QString::fromLatin1(sha256Hex("record"));
        // A checksum is written as "0x" with upper-case hex, here "0x335C".
        e.checksumAfter = 0x335C;
        e.sequence = 3;
        e.previousHash = sha256Hex("before");
        const QByteArray line = journal::entryLine(e);
        // The keys appear in alphabetical order. The unset checksum before is written as null, and
        // ü stays raw UTF-8. The quotes in the tag are escaped.
        QCOMPARE(line, "{\"act\":\"commission\",\"after\":\"0x335C\",\"before\":null,\"host\":\"PC-LABOR\","
                       "\"mfr\":\"QOB\",\"path\":\"/records/TT_103 _Süd__2026-12-18.pdf\",\"prev\":\""
                       + sha256Hex("before") + "\",\"prod\":\"Tavix-2xAnalog\",\"seq\":3,\"serial\":\"SIM-S003\","
                       "\"sha256\":\"" + sha256Hex("record") + "\",\"tag\":\"TT/103 \\\"Süd\\\"\","
                       "\"time\":\"2026-12-18T09:30:00+01:00\",\"user\":\"techniker\",\"v\":1}");
        const journal::ParsedLine parsed = journal::parseEntryLine(line);
        QVERIFY2(parsed.entry, qPrintable(parsed.detail));
        QCOMPARE(*parsed.entry, e);
        // The action has a German display text.
        QCOMPARE(journal::actionText(e.action), u"Inbetriebnahme"_s);
        // For a commissioning, the only detail line is the measuring point.
        QCOMPARE(journal::detailLines(e), QStringList{u"Messstelle: TT/103 \"Süd\""_s});
    }

    // Each row gives a line, the Problem it must give, and the offending field or found version.
    // An empty detail means the detail is not checked.
    void malformedLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("detail");
        // The smallest valid line: a read with sequence 1, an empty prev and no serial key.
        const QByteArray good = R"({"act":"read","after":null,"before":null,"host":"pc","mfr":"","prev":"","prod":"","seq":1,"time":"2024-05-01T08:00:00+02:00","user":"u","v":1})";
        // Returns a copy of good with every occurrence of from replaced by to.
        const auto with = [&good](const char *from, const char *to) { return QByteArray(good).replace(from, to); };
        QTest::newRow("the good line") << good << Problem::None << QString();
        QTest::newRow("empty") << QByteArray() << Problem::NotJson << QString();
        QTest::newRow("garbage") << QByteArray("\x00\x01garbage", 9) << Problem::NotJson << QString();
        QTest::newRow("array") << QByteArray("[1,2]") << Problem::NotJson << QString();
        QTest::newRow("cut short") << good.left(good.size() - 5) << Problem::NotJson << QString();
        QTest::newRow("two objects") << good + good << Problem::NotJson << QString();
        // A byte order mark before the object makes the line not JSON.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + good << Problem::NotJson << QString();
        // Bytes that are not UTF-8 are reported as InvalidUtf8, not as NotJson.
        QTest::newRow("invalid UTF-8") << with("\"u\"", "\"\xC3\x28\"") << Problem::InvalidUtf8 << QString();
        QTest::newRow("overlong UTF-8") << with("\"u\"", "\"\xC0\xAF\"") << Problem::InvalidUtf8 << QString();
        QTest::newRow("surrogate in UTF-8") << with("\"u\"", "\"\xED\xA0\x80\"") << Problem::InvalidUtf8 << QString();
        QTest::newRow("too long") << with("\"u\"", "\"" + QByteArray(journal::MaxLineBytes, 'u') + "\"")
                                  << Problem::TooLong << QString();
        // The detail carries the version that was found.
        QTest::newRow("later version") << with("\"v\":1", "\"v\":2") << Problem::UnknownVersion << u"2"_s;
        // A line with no version is a bad field, not an unknown version.
        QTest::newRow("no version") << with(",\"v\":1", "") << Problem::BadField << u"v"_s;
        QTest::newRow("no sequence") << with("\"seq\":1,", "") << Problem::BadField << u"seq"_s;
        // The sequence must be a whole number of at least 1, written as a JSON number: 0, 1.5 and
        // "1" all fail.
        QTest::newRow("sequence 0") << with("\"seq\":1", "\"seq\":0") << Problem::BadField << u"seq"_s;
        QTest::newRow("sequence 1.5") << with("\"seq\":1", "\"seq\":1.5") << Problem::BadField << u"seq"_s;
        QTest::newRow("sequence as text") << with("\"seq\":1", "\"seq\":\"1\"") << Problem::BadField << u"seq"_s;
        // prev must be empty or 64 lower-case hex digits.
        QTest::newRow("hash too short") << with("\"prev\":\"\"", "\"prev\":\"abc\"") << Problem::BadField << u"prev"_s;
        QTest::newRow("hash in upper case") << with("\"prev\":\"\"", "\"prev\":\"" + QByteArray(64, 'A') + "\"")
                                            << Problem::BadField << u"prev"_s;
        // The file hash follows the same rule as prev.
        QTest::newRow("file hash too short") << with("\"host\"", "\"sha256\":\"abc\",\"host\"") << Problem::BadField
                                             << u"sha256"_s;
        QTest::newRow("file hash in upper case")
            << with("\"host\"", "\"sha256\":\"" + QByteArray(64, 'A') + "\",\"host\"") << Problem::BadField << u"sha256"_s;
        // The time needs a numeric offset, no Z and no fraction of a second, and it must name a
        // real calendar day.
        QTest::newRow("time without offset") << with("+02:00", "") << Problem::BadField << u"time"_s;
        QTest::newRow("time as Z") << with("+02:00", "Z") << Problem::BadField << u"time"_s;
        QTest::newRow("time with fraction") << with(":00+02", ":00.5+02") << Problem::BadField << u"time"_s;
        QTest::newRow("no such day") << with("05-01", "02-30") << Problem::BadField << u"time"_s;
        QTest::newRow("unknown action") << with("\"read\"", "\"erase\"") << Problem::BadField << u"act"_s;
        QTest::newRow("user a number") << with("\"u\"", "7") << Problem::BadField << u"user"_s;
        // A checksum must be a string made of "0x" and upper-case hex. Lower case, a missing
        // prefix or a bare number all fail.
        QTest::newRow("checksum in lower case") << with("\"after\":null", "\"after\":\"0x1e05\"") << Problem::BadField
                                                << u"after"_s;
        QTest::newRow("checksum without 0x") << with("\"after\":null", "\"after\":\"1E05\"") << Problem::BadField
                                             << u"after"_s;
        QTest::newRow("checksum a number") << with("\"after\":null", "\"after\":7685") << Problem::BadField << u"after"_s;
        // Each change must hold three texts, as the sample entries write them. Two are not enough.
        QTest::newRow("change of two texts") << with("\"host\"", "\"changes\":[[\"range\",\"a\"]],\"host\"")
                                             << Problem::BadField << u"changes"_s;
        // A configuration pair must hold two texts.
        QTest::newRow("setting a number") << with("\"host\"", "\"config\":[[\"range\",5]],\"host\"") << Problem::BadField
                                          << u"config"_s;
        // The loop check must be an object, not a list.
        QTest::newRow("loop check a list") << with("\"host\"", "\"loop\":[],\"host\"") << Problem::BadField << u"loop"_s;
        // A continuation needs a file and a known problem name.
        QTest::newRow("continuation without file")
            << with("\"after\"", "\"cont\":{\"line\":3,\"problem\":\"changed\"},\"after\"") << Problem::BadField << u"cont"_s;
        QTest::newRow("continuation, unknown problem")
            << with("\"after\"", "\"cont\":{\"file\":\"j\",\"line\":3,\"problem\":\"odd\"},\"after\"") << Problem::BadField
            << u"cont"_s;
    }

    void malformedLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(Problem, problem);
        QFETCH(QString, detail);
        const journal::ParsedLine parsed = journal::parseEntryLine(line);
        QCOMPARE(parsed.problem, problem);
        // An entry comes back exactly when the problem is None.
        QCOMPARE(parsed.entry.has_value(), problem == Problem::None);
        if (parsed.entry) // journals written before serial numbers were kept
            QCOMPARE(parsed.entry->serial, QString());
        if (!detail.isEmpty())
            QCOMPARE(parsed.detail, detail);
    }

    // ---- The chain -------------------------------------------------------

    // Write, read, open, save, loop check: each line is one write of the
    // line and its line end, and names the SHA-256 of the bytes of the line
    // before it, as anyone can compute it from the file.
    void theChainOfAWorkingDay()
    {
        JournalFixture f;
        journal::Journal j(f.path());
        // Opening a file that does not exist yet yields one file, in state New.
        QCOMPARE(j.open().files.size(), 1);
        QCOMPARE(j.verification().files[0].state, journal::FileState::New);
        for (int n = 0; n < 5; ++n) {
            const journal::AppendResult result = j.append(sampleEntry(n));
            QVERIFY2(result.written, qPrintable(result.message()));
            // A normal successful write has nothing to tell the user.
            QVERIFY(result.message().isEmpty());
        }

        const QByteArray bytes = f.bytes();
        QVERIFY(bytes.endsWith('\n'));
        const QList<QByteArray> lines = f.lines();
        QCOMPARE(lines.size(), 5);
        QByteArray previous;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const journal::ParsedLine parsed = journal::parseEntryLine(lines[i]);
            QVERIFY(parsed.entry);
            QCOMPARE(parsed.entry->sequence, i + 1);
            // The first line's prev is empty. Each later prev is the SHA-256 of the previous
            // line's bytes, without its line end.
            QCOMPARE(parsed.entry->previousHash, i == 0 ? QByteArray() : sha256Hex(previous));
            QCOMPARE(parsed.entry->action, journal::AllActions[i]);
            previous = lines[i];
        }

        // Read again by another journal: intact, the same entries.
        journal::Journal again(f.path());
        const journal::Verification &v = again.open();
        QVERIFY2(v.intact(), qPrintable(v.text()));
        QCOMPARE(v.entries(), 5);
        // The report names the count of intact entries, here 5.
        QCOMPARE(v.text(), rs("journal.rsintakt").arg(u"5"_s));
        const QList<journal::JournalRecord> records = again.entries();
        QCOMPARE(records.size(), 5);
        for (qsizetype i = 0; i < records.size(); ++i) {
            journal::JournalEntry expected = sampleEntry(int(i));
            // sampleEntry sets neither the sequence nor prev, so these two are taken from the
            // record before the rest is compared.
            expected.sequence = records[i].entry.sequence;
            expected.previousHash = records[i].entry.previousHash;
            QCOMPARE(records[i].entry, expected);
            QVERIFY(records[i].trusted);
            // Record lines are 1-based.
            QCOMPARE(records[i].line, i + 1);
        }
        // The journal that did the writing lists the same entries as one that read them back.
        QCOMPARE(j.entries().size(), 5);
        QCOMPARE(j.entries().last().entry, records.last().entry);

        // It goes on where it stopped.
        QVERIFY(again.append(sampleEntry(5)).written);
        // The sixth line chains onto the fifth line that the first journal wrote.
        QCOMPARE(journal::parseEntryLine(f.lines().last()).entry->previousHash, sha256Hex(lines.last()));
        // Appending never changes the bytes already in the file.
        QCOMPARE(f.bytes().left(bytes.size()), bytes);
    }

    // What an editor or damage does to the file is found, and the first
    // broken entry is named. The file is never written again: new entries
    // go to a new file that names it, and the user is told once.
    void tamperedFiles_data()
    {
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<Problem>("problem");
        // The columns give the 1-based line of the first break, and the sequence of the entry on
        // it.
        QTest::addColumn<qint64>("line");     // the line named
        QTest::addColumn<qint64>("sequence"); // the entry named; 0 when not readable
        QTest::newRow("a value edited") << Tamper::EditValue << Problem::Changed << 2LL << 2LL;
        QTest::newRow("a line deleted") << Tamper::DeleteMiddle << Problem::Missing << 3LL << 4LL;
        QTest::newRow("the first line deleted") << Tamper::DeleteFirst << Problem::Missing << 1LL << 2LL;
        QTest::newRow("two lines swapped") << Tamper::Swap << Problem::Reordered << 2LL << 3LL;
        QTest::newRow("a line copied") << Tamper::Duplicate << Problem::Reordered << 4LL << 3LL;
        QTest::newRow("saved with CR LF") << Tamper::WindowsLineEnds << Problem::Changed << 1LL << 1LL;
        QTest::newRow("an empty line") << Tamper::EmptyLine << Problem::NotJson << 3LL << 0LL;
        QTest::newRow("garbage") << Tamper::Garbage << Problem::NotJson << 4LL << 0LL;
        QTest::newRow("invalid UTF-8") << Tamper::InvalidUtf8 << Problem::InvalidUtf8 << 4LL << 0LL;
        QTest::newRow("a huge line") << Tamper::HugeLine << Problem::TooLong << 3LL << 0LL;
        QTest::newRow("a later format") << Tamper::LaterVersion << Problem::UnknownVersion << 4LL << 0LL;
        QTest::newRow("last line end removed") << Tamper::LastLineEndRemoved << Problem::Incomplete << 5LL << 5LL;
        QTest::newRow("part of a line appended") << Tamper::PartialLineAppended << Problem::Incomplete << 6LL << 0LL;
        // With no file lines at all, line and sequence are both 0.
        QTest::newRow("a folder in its place") << Tamper::Folder << Problem::Unreadable << 0LL << 0LL;
#ifdef Q_OS_UNIX
        // Made as a link to /dev/zero, so this row runs only on Unix.
        QTest::newRow("a link to a device") << Tamper::DeviceFile << Problem::Unreadable << 0LL << 0LL;
#endif
    }

    void tamperedFiles()
    {
        QFETCH(Tamper, tamper);
        QFETCH(Problem, problem);
        QFETCH(qint64, line);
        QFETCH(qint64, sequence);
        JournalFixture f;
        QVERIFY(f.writeEntries(5));
        const QList<QByteArray> original = f.lines();
        if (tamper == Tamper::Folder) {
            QVERIFY(QFile::remove(f.path()));
            QVERIFY(QDir().mkdir(f.path()));
        } else if (tamper == Tamper::DeviceFile) {
            QVERIFY(QFile::remove(f.path()));
            QVERIFY(QFile::link(u"/dev/zero"_s, f.path()));
        } else {
            // All other tampers rewrite the bytes of the five-entry file written by the journal
            // itself.
            QVERIFY(f.write(tampered(original, tamper)));
        }
        // A folder or a device has no bytes to compare or to hash.
        const bool regularFile = tamper != Tamper::Folder && tamper != Tamper::DeviceFile;
        const QByteArray before = regularFile ? f.bytes() : QByteArray();

        journal::Journal j(f.path());
        const journal::Verification v = j.open();
        QVERIFY(!v.intact());
        QCOMPARE(v.files.size(), 1);
        const journal::Break &b = v.firstBroken()->firstBreak;
        QCOMPARE(b.problem, problem);
        QCOMPARE(b.line, line);
        QCOMPARE(b.sequence, sequence);
        // A time is compared only when the entry is readable. Sequence s was written from
        // sampleEntry(s - 1), because sequences start at 1.
        if (sequence > 0) {
            QCOMPARE(b.time, sampleEntry(int(sequence) - 1).time);
            QVERIFY2(v.text().contains(rs("journal.rsjournalzeile").arg(u"journal.jsonl"_s, QString::number(line))),
                     qPrintable(v.text()));
        }
        // The report opens with the notice that the journal is interrupted.
        QVERIFY2(v.text().startsWith(rs("journal.rsunterbrochen")), qPrintable(v.text()));
        // Entries before the break are in the chain, none from it on.
        for (const journal::JournalRecord &r : j.entries())
            QCOMPARE(r.trusted, r.line < line);
        // The new file is chosen as soon as the break is found, before any entry is written.
        QCOMPARE(j.currentPath(), f.path(u"journal.2.jsonl"_s));

        // The first entry after it says once that a new file began.
        const journal::AppendResult first = j.append(sampleEntry(5));
        QVERIFY(first.written);
        // The first append names the broken file, the new file and the reason. Its message opens
        // with the new file in native separators.
        QCOMPARE(first.brokenFile, f.path());
        QCOMPARE(first.newFile, f.path(u"journal.2.jsonl"_s));
        QCOMPARE(first.brokenBecause.problem, problem);
        QVERIFY2(first.message().startsWith(rs("journal.rsneuedatei").arg(QDir::toNativeSeparators(first.newFile))),
                 qPrintable(first.message()));
        // A second append tells the user nothing more.
        QVERIFY(j.append(sampleEntry(6)).message().isEmpty());
        // The broken file keeps exactly the bytes it had after the tamper.
        if (regularFile)
            QCOMPARE(f.bytes(), before);

        // The new file names the old one, why it broke, and what it held.
        const QList<QByteArray> continued = f.lines(u"journal.2.jsonl"_s);
        // The new file holds the head entry and the entry after it.
        QCOMPARE(continued.size(), 2);
        const journal::JournalEntry head = *journal::parseEntryLine(continued[0]).entry;
        QVERIFY(head.continues);
        QCOMPARE(head.continues->file, u"journal.jsonl"_s);
        QCOMPARE(head.continues->problem, problem);
        QCOMPARE(head.continues->line, line);
        // The continuation holds the SHA-256 of the broken file's whole bytes, or an empty hash
        // when it was not a regular file.
        QCOMPARE(head.continues->sha256.toLatin1(), regularFile ? sha256Hex(before) : QByteArray());
        // The chain of the new file starts again at sequence 1.
        QCOMPARE(head.sequence, 1);
        // Only the first line of the new file carries the continuation.
        QVERIFY(!journal::parseEntryLine(continued[1]).entry->continues);

        // The program started again: the break is still reported, entries go
        // on in the new file, and nobody is told again.
        journal::Journal later(f.path());
        const journal::Verification again = later.open();
        // After a restart both files are listed. brokenFile is the index of the first broken one,
        // here 0.
        QCOMPARE(again.files.size(), 2);
        QCOMPARE(again.brokenFile, 0);
        QCOMPARE(again.files[1].state, journal::FileState::Intact);
        QCOMPARE(again.currentPath, f.path(u"journal.2.jsonl"_s));
        // The report ends by naming the file where new entries go.
        QVERIFY(again.text().endsWith(rs("journal.rsneueeintraege").arg(u"journal.2.jsonl"_s)));
        const journal::AppendResult third = later.append(sampleEntry(7));
        QVERIFY(third.written);
        // After the restart the user is not told about the new file again.
        QVERIFY(third.message().isEmpty());
        QCOMPARE(f.lines(u"journal.2.jsonl"_s).size(), 3);
        // The new file stays intact after a third entry.
        QCOMPARE(journal::Journal(f.path()).open().files[1].state, journal::FileState::Intact);
    }

    // A file of the series that is gone breaks the series there; a new file
    // that is also broken gets a third.
    void brokenContinuations()
    {
        JournalFixture f;
        QVERIFY(f.writeEntries(2));
        // A copy of the first file is saved as journal.3.jsonl, so journal.2.jsonl is missing from
        // the series.
        QVERIFY(QFile::copy(f.path(), f.path(u"journal.3.jsonl"_s)));
        journal::Journal j(f.path());
        const journal::Verification v = j.open();
        // The series runs up to the highest number found, so the missing second file is listed
        // too.
        QCOMPARE(v.files.size(), 3);
        QCOMPARE(v.files[0].state, journal::FileState::Intact);
        QCOMPARE(v.files[1].firstBreak.problem, Problem::MissingFile);
        QCOMPARE(v.files[1].path, f.path(u"journal.2.jsonl"_s));
        // journal.3.jsonl is a copy of the first: its first entry names no file.
        QCOMPARE(v.files[2].firstBreak.problem, Problem::BadField);
        // The copy's first entry has no continuation, so the field named is cont.
        QCOMPARE(v.files[2].firstBreak.detail, u"cont"_s);
        // The first broken file is the missing one, at index 1.
        QCOMPARE(v.brokenFile, 1);
        // New entries go to the next free number after the last file.
        QCOMPARE(j.currentPath(), f.path(u"journal.4.jsonl"_s));
        QVERIFY(j.append(sampleEntry(2)).written);
        // The new file names the last file of the series, journal.3.jsonl.
        QCOMPARE(journal::parseEntryLine(f.lines(u"journal.4.jsonl"_s)[0]).entry->continues->file, u"journal.3.jsonl"_s);
    }

    // ---- Writes that fail --------------------------------------------------

    // The disk fills in the middle of a line, or the folder loses its write
    // rights: the file keeps exactly its bytes (no part of a line stays),
    // the entry waits in memory with those after it, and all are written, in
    // order and in the chain, as soon as the file can be written again.
    void failedWritesLoseNothing_data()
    {
        // The obstacle is stored as an int, since the data column holds the enum that way.
        QTest::addColumn<int>("obstacle");
        QTest::newRow("disk full within the line") << int(WriteObstacle::FileSizeLimit);
#ifdef Q_OS_LINUX
        // Taking away write rights is set up only on Linux.
        QTest::newRow("no write permission") << int(WriteObstacle::ReadOnly);
#endif
    }

    void failedWritesLoseNothing()
    {
#ifndef Q_OS_UNIX
        // Setting a file size limit needs Unix, so the test is skipped elsewhere.
        QSKIP("needs file size limits");
#else
        QFETCH(int, obstacle);
        JournalFixture f;
        QVERIFY(f.writeEntries(3));
        const QByteArray before = f.bytes();
        journal::Journal j(f.path());
        // The file must be intact, so that the appends go into this same file.
        QVERIFY(j.open().intact());
        {
            // Room for 20 more bytes: the write starts and is cut short.
            WriteObstacle fault(WriteObstacle::Kind(obstacle), f.dir.path(), before.size() + 20);
            // The obstacle must really be in place, or the checks below would prove nothing.
            QVERIFY(fault.ok);
            const journal::AppendResult failed = j.append(sampleEntry(3));
            // The failed write leaves not even part of a line in the file.
            QCOMPARE(f.bytes(), before);
            // An append made while another entry waits is not written either.
            const journal::AppendResult again = j.append(sampleEntry(4));
            QVERIFY(!failed.written);
            QVERIFY(!failed.error.isEmpty());
            // The message reports the write error.
            QCOMPARE(failed.message(), rs("journal.rsnichtgeschrieben").arg(failed.error));
            QVERIFY(!again.written);
            // Both entries wait, in order.
            QCOMPARE(j.pendingCount(), 2);
            // A retry while the obstacle is still there fails as well.
            QCOMPARE(j.retryPending().written, false);
        }
        // The obstacle is gone at the end of the block, but nothing is written until the retry.
        QCOMPARE(f.bytes(), before);
        const QList<journal::JournalRecord> waiting = j.entries();
        // The list includes the 3 written entries and the 2 that wait.
        QCOMPARE(waiting.size(), 5);
        QVERIFY(waiting[3].pending && waiting[4].pending);
        QCOMPARE(journal::recordStatus(waiting[3]), rs("journal.rswartet"));

        // The retry writes both waiting entries, in order.
        const journal::AppendResult retried = j.retryPending();
        QVERIFY2(retried.written, qPrintable(retried.message()));
        QCOMPARE(j.pendingCount(), 0);
        QVERIFY(f.bytes().startsWith(before));
        journal::Journal reread(f.path());
        const journal::Verification &v = reread.open();
        QVERIFY2(v.intact(), qPrintable(v.text()));
        const QList<journal::JournalRecord> records = reread.entries();
        QCOMPARE(records.size(), 5);
        QCOMPARE(records[3].entry.action, sampleEntry(3).action);
        QCOMPARE(records[4].entry.action, sampleEntry(4).action);
        // The waiting entries get sequences 4 and 5, after the three already written.
        QCOMPARE(records[4].entry.sequence, 5);
#endif
    }

    // A journal an earlier version kept elsewhere goes on in the new place,
    // all its files or none; it is never lost or split unnoticed.
    void aFormerJournalMoves_data()
    {
        // Each row gives the situation to build and the expected Relocation kind, as an int.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing in the former place") << u"none"_s << int(journal::Relocation::Kind::Nothing);
        QTest::newRow("one file") << u"one"_s << int(journal::Relocation::Kind::Moved);
        QTest::newRow("a continued series") << u"series"_s << int(journal::Relocation::Kind::Moved);
        QTest::newRow("a journal in both places") << u"both"_s << int(journal::Relocation::Kind::BothKept);
        // A file named QOB sits where the new folder has to be made.
        QTest::newRow("the new folder cannot be made") << u"blocked"_s << int(journal::Relocation::Kind::UsedInPlace);
    }

    void aFormerJournalMoves()
    {
        QFETCH(QString, situation);
        QFETCH(int, kind);
        JournalFixture f;
        // The former place and the new place are both inside the scratch folder.
        const QString former = f.dir.filePath(u"Tavix-Analog/journal.jsonl"_s);
        const QString now = f.dir.filePath(u"QOB/Tavix-2xAnalog/journal.jsonl"_s);
        QVERIFY(QDir().mkpath(QFileInfo(former).path()));
        QMap<QString, QByteArray> formerFiles; // name -> bytes
        if (situation != u"none"_s) {
            journal::Journal j(former);
            j.open();
            for (int n = 0; n < 3; ++n)
                QVERIFY(j.append(sampleEntry(n)).written);
            if (situation == u"series"_s) {
                // A broken first file: the chain goes on in journal.2.jsonl.
                QFile file(former);
                QVERIFY(file.open(QIODevice::Append));
                // A line that is not JSON breaks the first file, so the next journal continues in
                // journal.2.jsonl.
                file.write("not json\n");
                file.close();
                journal::Journal k(former);
                k.open();
                QVERIFY(k.append(sampleEntry(3)).written);
                QCOMPARE(k.currentPath(), QFileInfo(former).dir().filePath(u"journal.2.jsonl"_s));
            }
            // Takes a snapshot of every file in the former folder after all the writes, to compare
            // after the move.
            for (const QString &name : QDir(QFileInfo(former).path()).entryList(QDir::Files)) {
                QFile file(QFileInfo(former).dir().filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                formerFiles.insert(name, file.readAll());
            }
        }
        if (situation == u"both"_s) {
            journal::Journal j(now);
            j.open();
            QVERIFY(j.append(sampleEntry(4)).written);
        }
        if (situation == u"blocked"_s) {
            // Opening the file for writing creates it, empty.
            QFile blocker(f.dir.filePath(u"QOB"_s)); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // The former journal is verified before the move, so the state after it can be compared.
        const journal::Verification before = journal::Journal(former).open();

        const journal::Relocation r = journal::relocateJournal(former, now);
        QCOMPARE(int(r.kind), kind);
        // Only UsedInPlace keeps the former path. Every other kind uses the new one.
        const QString used = r.kind == journal::Relocation::Kind::UsedInPlace ? former : now;
        QCOMPARE(r.path, used);
        if (r.kind == journal::Relocation::Kind::Moved) {
            // Every file, byte for byte, under its own name; nothing left behind.
            for (auto it = formerFiles.cbegin(); it != formerFiles.cend(); ++it) {
                QFile moved(QFileInfo(now).dir().filePath(it.key()));
                QVERIFY2(moved.open(QIODevice::ReadOnly), qPrintable(it.key()));
                QCOMPARE(moved.readAll(), it.value());
            }
            // No series file is left in the former place.
            QVERIFY(journal::seriesFiles(former).isEmpty());
            QVERIFY(!r.text().isEmpty());
        } else if (situation != u"none"_s) {
            // When nothing is moved, the former files all stay.
            QCOMPARE(journal::seriesFiles(former).size(), formerFiles.size()); // untouched
        }
        // The journal in use reads as it read before, and its chain goes on.
        journal::Journal j(used);
        const journal::Verification after = j.open();
        // With a journal in both places the counts are not comparable, so these checks are left
        // out.
        if (situation != u"both"_s) {
            QCOMPARE(after.intact(), before.intact());
            // The series holds 3 entries in the first file and 1 in the second. The garbage line
            // is not an entry.
            QCOMPARE(j.entries().size(), situation == u"none"_s ? 0 : situation == u"series"_s ? 4 : 3);
        }
        QVERIFY(j.append(sampleEntry(5)).written);
        // Appending does not change whether the journal reads as intact. A series that had a break
        // still has one.
        QCOMPARE(journal::Journal(used).open().intact(), after.intact());
    }

    // A journal in a folder that does not exist yet (the first start) makes it.
    void theFolderIsMade()
    {
        JournalFixture f;
        journal::Journal j(f.dir.filePath(u"a/b/journal.jsonl"_s));
        // Folders that are missing make the file New.
        QCOMPARE(j.open().files[0].state, journal::FileState::New);
        // The first append creates the folders a/b.
        QVERIFY(j.append(sampleEntry(0)).written);
        QVERIFY(journal::Journal(f.dir.filePath(u"a/b/journal.jsonl"_s)).open().intact());
    }

    // Two instances of the program, each with its journal open: the second
    // reads what the first wrote before it appends, so there is one chain.
    void twoWritersKeepOneChain()
    {
        JournalFixture f;
        journal::Journal a(f.path());
        journal::Journal b(f.path());
        // Both journals open before either writes. The appends then alternate between them: a, b,
        // a, b.
        a.open();
        b.open();
        for (int n = 0; n < 4; ++n)
            QVERIFY((n % 2 ? b : a).append(sampleEntry(n)).written);
        journal::Journal reread(f.path());
        // Intact means every append chained onto the other writer's last line.
        QVERIFY2(reread.open().intact(), qPrintable(reread.verification().text()));
        QCOMPARE(reread.entries().size(), 4);
        QCOMPARE(reread.entries().last().entry.action, sampleEntry(3).action);
    }

    // An entry no file line could hold is refused at once; it would block
    // every entry after it.
    void anEntryTooLargeIsRefused()
    {
        JournalFixture f;
        journal::Journal j(f.path());
        journal::JournalEntry e = sampleEntry(4);
        // A text of MaxLineBytes characters makes the line longer than the limit.
        e.loopCheck.insert(u"log"_s, QString(journal::MaxLineBytes, u'x'));
        const journal::AppendResult result = j.append(e);
        QVERIFY(!result.written);
        // The entry is refused, not kept waiting.
        QVERIFY(result.refused);
        QCOMPARE(result.message(), rs("journal.rsungueltig"));
        // A refused entry is not kept, so it cannot hold up the entries after it.
        QCOMPARE(j.pendingCount(), 0);
        QVERIFY(j.append(sampleEntry(0)).written);
        // The refused entry left no line in the file.
        QCOMPARE(f.lines().size(), 1);
    }

    // ---- The CSV export -----------------------------------------------------

    void csvOfTheEntries()
    {
        JournalFixture f;
        QVERIFY(f.writeEntries(3));
        journal::Journal j(f.path());
        j.open();
        // A waiting record with no file and no number is added to the list, to show how such a
        // record is written.
        journal::JournalRecord waiting;
        waiting.entry = sampleEntry(3);
        waiting.pending = true;
        const QByteArray csv = journal::journalCsv(j.entries() << waiting);
        // The CSV begins with a UTF-8 byte order mark and ends each row with CR LF.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QVERIFY(csv.endsWith("\r\n"));
        // mid(3) drops the byte order mark. Splitting at CR leaves each later row starting with
        // its LF.
        const QList<QByteArray> lines = csv.mid(3).split('\r');
        // The header names all 15 columns, in German.
        QCOMPARE(QString::fromUtf8(lines[0]),
                 u"Zeit;Aktion;Hersteller;Produkt;Seriennummer;Benutzer;Computer;Prüfsumme vorher;Prüfsumme nachher;Datei;SHA-256;"
                 "Einzelheiten;Journaldatei;Nr.;Status"_s);
        // Entry 0 is a write of product B, with no serial. Its changes appear with German labels
        // and an arrow, joined by a line break inside a quoted field. The status is empty.
        QCOMPARE(QString::fromUtf8(lines[1]),
                 u"\n2024-05-01T08:00:00+02:00;Schreiben;QOB;Tavix-2xAnalog B;;techniker;PC-LABOR;0x1E05;0x2A00;;;"
                 "\"Messbereich: 5.000µS → 2.000µS\nLED rot: 2.000 – 5.000 µS/cm → 800 – 2.000 µS/cm\";journal.jsonl;1;"_s);
        // Line breaks inside a field are quoted: split at CR they stay together.
        QCOMPARE(QString::fromUtf8(lines[2]),
                 u"\n2024-05-01T08:10:00+02:00;Lesen;QOB;Tavix-2xAnalog;T2A-0815;techniker;PC-LABOR;;0x1E05;;;"
                 "\"Messbereich: 5.000µS\nAnalog 2 Quelle: Temperatur\";journal.jsonl;2;"_s);
        // The path holds quotes and a semicolon, so it is quoted and its inner quotes are doubled.
        // The hash is that of "2", since this is sample entry 2.
        QCOMPARE(QString::fromUtf8(lines[3]),
                 u"\n2024-05-01T08:20:00+02:00;Öffnen;;;;techniker;PC-LABOR;;0x1E05;"
                 "\"/home/techniker/Anlage \"\"Nord\"\"; Becken 2.qob\";%1;;journal.jsonl;3;"_s
                     .arg(QString::fromLatin1(sha256Hex("2"))));
        // The waiting row has no journal file and no number, and its status is "Noch nicht
        // geschrieben".
        QVERIFY(QString::fromUtf8(lines[4]).endsWith(u";;;Noch nicht geschrieben"_s));
    }
};

QTEST_MAIN(TstJournal)
#include "tst_journal.moc"
