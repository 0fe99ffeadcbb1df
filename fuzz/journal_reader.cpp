// A journal file through the journal's reader and the check of its chain,
// then one entry appended.
//
// Besides crashes, hangs and undefined behaviour it checks:
// - the file counts as intact exactly when no break was found, and a break
//   names a problem and a line within the file;
// - every entry read writes back to a line that reads as the same entry,
//   and writing that again gives the same bytes;
// - an append never changes a byte that was there: an intact file gets
//   exactly one more line that follows the last one in the chain; a broken
//   file keeps its bytes and the entry goes to a new file that names it;
// - read again, the file that took the entry is intact.

#include "fuzzcheck.h"

#include "journal/journal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdint>

namespace journal = tavix::journal;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

journal::JournalEntry newEntry()
{
    journal::JournalEntry e;
    e.time = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone(-3600));
    e.user = QStringLiteral("fuzz");
    e.computer = QStringLiteral("host");
    e.action = journal::Action::Read;
    e.checksumAfter = 0x1E05;
    e.configuration = {{QStringLiteral("range"), QStringLiteral("5.000µS")}};
    return e;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTemporaryDir dir;
    require(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.jsonl"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    journal::Journal j(path);
    const journal::Verification v = j.open();
    require(v.files.size() == 1);
    const journal::JournalFile &file = v.files[0];
    const bool broken = file.state == journal::FileState::Broken;
    require(v.intact() == !broken);
    require((file.state == journal::FileState::New) == bytes.isEmpty());
    require(!v.text().isEmpty());
    if (broken) {
        require(file.firstBreak.problem != journal::Problem::None);
        require(file.firstBreak.line >= 1 && file.firstBreak.line <= bytes.count('\n') + 1);
    }

    const QList<journal::JournalRecord> records = j.entries();
    require(records.size() == file.entries);
    for (const journal::JournalRecord &r : records) {
        require(r.trusted == (!broken || r.line < file.firstBreak.line));
        const QByteArray line = journal::entryLine(r.entry);
        const journal::ParsedLine again = journal::parseEntryLine(line);
        require(again.entry && *again.entry == r.entry);
        require(journal::entryTimeText(again.entry->time) == journal::entryTimeText(r.entry.time));
        require(journal::entryLine(*again.entry) == line);
    }

    const journal::AppendResult result = j.append(newEntry());
    require(result.written);
    if (broken) {
        require(fileBytes(path) == bytes);
        const QString next = dir.filePath(QStringLiteral("journal.2.jsonl"));
        require(result.brokenFile == path && result.newFile == next);
        const QByteArray added = fileBytes(next);
        require(added.endsWith('\n') && added.count('\n') == 1);
        const journal::ParsedLine head = journal::parseEntryLine(added.chopped(1));
        require(head.entry && head.entry->sequence == 1 && head.entry->continues);
        require(head.entry->continues->file == QStringLiteral("journal.jsonl"));
        require(head.entry->continues->problem == file.firstBreak.problem);
    } else {
        require(result.newFile.isEmpty());
        const QByteArray after = fileBytes(path);
        require(after.startsWith(bytes) && after.endsWith('\n') && after.count('\n') == bytes.count('\n') + 1);
        const journal::ParsedLine added = journal::parseEntryLine(after.mid(bytes.size()).chopped(1));
        require(added.entry && added.entry->sequence == file.entries + 1);
        const QByteArray last = bytes.isEmpty() ? QByteArray() : bytes.chopped(1).mid(bytes.chopped(1).lastIndexOf('\n') + 1);
        require(added.entry->previousHash
                == (bytes.isEmpty() ? QByteArray() : QCryptographicHash::hash(last, QCryptographicHash::Sha256).toHex()));
    }

    journal::Journal reread(path);
    const journal::Verification &w = reread.open();
    require(w.files.last().state == journal::FileState::Intact);
    require(w.intact() == !broken);
    return 0;
}
