/*
 * Keeps a change journal as a series of line files: the base file, then "<stem>.<n>.<ext>" beside
 * it. Each line holds one entry whose sequence number and hash of the previous line chain it to
 * the line before. open() reads the whole series, records each file's first break, and picks the
 * file that new entries go to. That is the last file, or the next number after it when the last
 * one is broken; the new file's first entry names the file it continues. append() queues an entry
 * and writePending() writes the queue. Before writing, it reopens the series whenever the current
 * file no longer matches what was last written. The other functions turn breaks, verifications and
 * append results into user texts, and move a journal from its former place.
 */
#include "journal/journal.h"

#include "app/numbertext.h"
#include "i18n/messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace tavix::journal {

using i18n::rs;

namespace {

// Files are read in pieces of this size.
constexpr qint64 ReadChunk = 64 * 1024;
// Continuation files beyond this number are not taken for the series.
constexpr int MaxSeriesNumber = 999999;

// One line as read from a file. number is 1-based, and hash is what the next entry's previousHash
// must equal.
struct ReadLine
{
    qint64 number = 0;
    ParsedLine parsed;
    QByteArray hash;         // of the line's bytes
    bool incomplete = false; // the file ends inside it
};

// Whole numbers are formatted through formatNumber with no decimals.
QString count(qint64 n)
{
    return formatNumber(double(n), 0);
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

QString displayTime(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // Times are converted to local time before they are formatted.
    const QDateTime local = time.toLocalTime();
    return QLocale::system().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + formatLongTime(local.time());
}

QString breakText(const QString &fileName, const Break &b)
{
    // The line number is formatted once for every case. Unreadable and MissingFile do not use it.
    const QString line = count(b.line);
    switch (b.problem) {
    case Problem::None:
        return QString();
    case Problem::Unreadable:
        return rs("journal.rsnichtlesbar").arg(fileName, b.detail);
    case Problem::MissingFile:
        return rs("journal.rsdateifehlt").arg(fileName);
    case Problem::TooLong:
        return rs("journal.rszulang").arg(fileName, line, count(MaxLineBytes));
    case Problem::InvalidUtf8:
        return rs("journal.rskeinutf8").arg(fileName, line);
    case Problem::NotJson:
        return rs("journal.rskeineintrag").arg(fileName, line);
    case Problem::BadField:
        return rs("journal.rsfeld").arg(fileName, line, b.detail);
    case Problem::UnknownVersion:
        return rs("journal.rsformat").arg(fileName, line, b.detail);
    case Problem::Incomplete:
        return rs("journal.rsunvollstaendig").arg(fileName, line);
    case Problem::Changed:
        // Changed, Missing and Reordered also name the sequence and time of the entry at the
        // break.
        return rs("journal.rsgeaendert").arg(fileName, line, count(b.sequence), displayTime(b.time));
    case Problem::Missing:
        return rs("journal.rsfehlen").arg(fileName, line, count(b.sequence), displayTime(b.time), b.detail);
    case Problem::Reordered:
        return rs("journal.rsreihenfolge").arg(fileName, line, count(b.sequence), displayTime(b.time));
    }
    return QString();
}

qint64 Verification::entries() const
{
    qint64 n = 0;
    for (const JournalFile &f : files)
        n += f.entries;
    return n;
}

QString Verification::text() const
{
    if (intact()) {
        if (entries() == 0)
            return rs("journal.rsleer");
        return rs("journal.rsintakt").arg(count(entries()));
    }
    // brokenFile indexes files and names the first broken file in series order.
    const JournalFile &broken = files[brokenFile];
    QString text = rs("journal.rsunterbrochen") + QLatin1Char(' ') + breakText(fileNameOf(broken.path), broken.firstBreak);
    // When new entries go to a different file than the broken one, the text also names that file.
    if (!currentPath.isEmpty() && currentPath != broken.path)
        text += QLatin1Char(' ') + rs("journal.rsneueeintraege").arg(fileNameOf(currentPath));
    return text;
}

QString AppendResult::message() const
{
    QStringList parts;
    // newFile is set only when writePending reports a new file begun after a broken one.
    if (!newFile.isEmpty()) {
        parts.append(rs("journal.rsneuedatei").arg(QDir::toNativeSeparators(newFile)) + QLatin1Char(' ')
                     + breakText(QDir::toNativeSeparators(brokenFile), brokenBecause));
    }
    // A refusal replaces the write error. Each part becomes its own line.
    if (refused)
        parts.append(rs("journal.rsungueltig"));
    else if (!error.isEmpty())
        parts.append(rs("journal.rsnichtgeschrieben").arg(error));
    return parts.join(QLatin1Char('\n'));
}

QString defaultJournalPath()
{
    // Named explicitly: the application name is the task-bar title, which
    // has always differed from the name of the settings.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/QOB/Tavix-2xAnalog/journal.jsonl");
}

QString formerJournalPath()
{
#ifdef Q_OS_WIN
    // Qt's AppDataLocation of an application named "Tavix-Analog" without an
    // organisation: the roaming folder.
    const QString root = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    // An empty root gives an empty path. seriesFiles then finds nothing, and relocateJournal
    // leaves the journal where it is.
    return root.isEmpty() ? QString() : root + QStringLiteral("/Tavix-Analog/journal.jsonl");
}

QMap<int, QString> seriesFiles(const QString &basePath)
{
    QMap<int, QString> files;
    if (basePath.isEmpty())
        return files;
    const QFileInfo base(basePath);
    // The base file is number 1, and it is listed only when it exists.
    if (base.exists())
        files.insert(1, base.filePath());
    const QString suffix = base.suffix();
    const QString stem = suffix.isEmpty() ? base.fileName() : base.completeBaseName();
    // For "journal.jsonl" this matches "journal.2.jsonl"; for a base without a suffix it matches
    // "journal.2". Numbers have at most six digits and no leading zero, so "journal.02.jsonl" is
    // not taken.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(stem) + QStringLiteral("\\.([1-9][0-9]{0,5})")
                                     + (suffix.isEmpty() ? QString() : QStringLiteral("\\.") + QRegularExpression::escape(suffix))
                                     + QLatin1Char('$'));
    // Directories and hidden or system files are listed too. One with a series name then joins the
    // series, and readFile reports it as unreadable.
    for (const QString &name : base.dir().entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = pattern.match(name);
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        // Number 1 is excluded because the base file holds that place.
        if (number >= 2 && number <= MaxSeriesNumber)
            files.insert(number, base.dir().filePath(name));
    }
    return files;
}

QString Relocation::text() const
{
    switch (kind) {
    case Kind::Nothing:
        return QString();
    case Kind::Moved:
        return QStringLiteral("Journal moved from %1 to %2").arg(QDir::toNativeSeparators(former), QDir::toNativeSeparators(path));
    case Kind::UsedInPlace:
        return QStringLiteral("Journal kept at %1: it could not be moved (%2)").arg(QDir::toNativeSeparators(path), error);
    case Kind::BothKept:
        return QStringLiteral("Journal at %1; an older journal remains at %2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(former));
    }
    return QString();
}

Relocation relocateJournal(const QString &formerPath, const QString &path)
{
    Relocation r;
    r.path = path;
    const QMap<int, QString> old = seriesFiles(formerPath);
    // Nothing is moved when there is no former journal, or when both paths name the same file.
    if (old.isEmpty() || QFileInfo(formerPath).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return r;
    r.former = formerPath;
    // When the new place already has a journal, nothing moves and both stay.
    if (!seriesFiles(path).isEmpty()) {
        r.kind = Relocation::Kind::BothKept;
        return r;
    }
    // target is used only to name each file at the new place with the same number.
    const Journal target(path);
    QList<std::pair<QString, QString>> moved;
    const auto undo = [&moved] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            QFile::rename(it->second, it->first);
    };
    if (!QDir().mkpath(QFileInfo(path).path())) {
        r.kind = Relocation::Kind::UsedInPlace;
        r.path = formerPath;
        r.error = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(QFileInfo(path).path()));
        return r;
    }
    // Files are moved in number order. When one rename fails, those already moved go back in
    // reverse order and the former place stays in use.
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        QFile file(it.value());
        const QString to = target.seriesPath(it.key());
        if (!file.rename(to)) {
            r.kind = Relocation::Kind::UsedInPlace;
            r.path = formerPath;
            r.error = file.errorString();
            undo();
            return r;
        }
        moved.append({it.value(), to});
    }
    r.kind = Relocation::Kind::Moved;
    // rmdir removes only an empty folder, so a folder that still holds other files stays.
    QDir().rmdir(QFileInfo(formerPath).path()); // only when nothing else is in it
    return r;
}

Journal::Journal(QString path) : m_basePath(std::move(path)) {}

// With base "journal.jsonl", number 3 gives "journal.3.jsonl"; "a.b.jsonl" gives "a.b.3.jsonl".
// Number 1 or less gives the base itself.
QString Journal::seriesPath(int number) const
{
    if (number <= 1)
        return m_basePath;
    const QFileInfo base(m_basePath);
    const QString suffix = base.suffix();
    const QString name = suffix.isEmpty() ? base.fileName() + QLatin1Char('.') + QString::number(number)
                                          : base.completeBaseName() + QLatin1Char('.') + QString::number(number)
            + QLatin1Char('.') + suffix;
    return base.dir().filePath(name);
}

QString Journal::currentPath() const
{
    return seriesPath(m_current);
}

// One file of the series: every line, then where the chain first breaks.
// Reading goes on after a break so that later entries can still be shown.
void Journal::readFile(int number, JournalFile &file)
{
    // A file without any lines stays New.
    file.state = FileState::New;
    const QFileInfo info(file.path);
    const auto unreadable = [&file](const QString &why) {
        file.state = FileState::Broken;
        file.firstBreak = {Problem::Unreadable, 0, 0, {}, why};
    };
    // A device or a pipe could be read for ever.
    if (!info.isFile())
        return unreadable(rs("journal.rskeinedatei"));
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        return unreadable(f.errorString());

    // The file is read in pieces and split at each line end; a line longer
    // than the limit is hashed as it passes, never held whole.
    QCryptographicHash whole(QCryptographicHash::Sha256);
    QList<ReadLine> lines;
    QByteArray last;
    QByteArray current;
    bool tooLong = false;
    QCryptographicHash longLine(QCryptographicHash::Sha256);
    // ended is false when the file stops without a final '\n'. A line over the limit keeps only
    // the hash of its bytes and a TooLong problem. last tracks the last line that fit.
    const auto endLine = [&](bool ended) {
        ReadLine line;
        line.number = lines.size() + 1;
        line.incomplete = !ended;
        if (tooLong) {
            line.parsed.problem = Problem::TooLong;
            line.hash = longLine.result().toHex();
        } else {
            line.parsed = parseEntryLine(current);
            line.hash = lineHash(current);
            last = current;
        }
        lines.append(line);
        current.clear();
        tooLong = false;
        longLine.reset();
    };
    for (;;) {
        const QByteArray chunk = f.read(ReadChunk);
        if (chunk.isEmpty())
            break;
        whole.addData(chunk);
        for (qsizetype from = 0; from < chunk.size();) {
            const qsizetype end = chunk.indexOf('\n', from);
            // The piece runs to the next '\n' or to the end of the chunk, so a line that spans
            // chunks grows in current.
            const QByteArrayView piece(chunk.constData() + from, (end < 0 ? chunk.size() : end) - from);
            if (tooLong) {
                longLine.addData(piece);
            } else {
                current.append(piece);
                // Once past MaxLineBytes, the bytes read so far go into longLine, and later pieces
                // of that line are only hashed.
                if (current.size() > MaxLineBytes) {
                    tooLong = true;
                    longLine.addData(current);
                    current.clear();
                }
            }
            if (end < 0)
                break;
            endLine(true);
            from = end + 1;
        }
    }
    // A final line without '\n' is still kept. A file ending in '\n' makes no empty line after it.
    if (tooLong || !current.isEmpty())
        endLine(false);
    if (f.error() != QFileDevice::NoError)
        return unreadable(f.errorString());

    // The first entry of file n must name file n-1 as the file it continues.
    const QString previousName = number > 1 ? fileNameOf(seriesPath(number - 1)) : QString();
    const auto breakAt = [&file](Problem problem, const ReadLine &line, const QString &detail = QString()) {
        // Only the first break is recorded. The later checks still run so that every parseable
        // line becomes a record.
        if (file.state == FileState::Broken)
            return;
        file.state = FileState::Broken;
        file.firstBreak.problem = problem;
        file.firstBreak.line = line.number;
        file.firstBreak.detail = detail;
        if (line.parsed.entry) {
            file.firstBreak.sequence = line.parsed.entry->sequence;
            file.firstBreak.time = line.parsed.entry->time;
        }
    };
    QList<JournalRecord> records;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ReadLine &line = lines[i];
        // The sequence must equal the position in the file, starting at 1.
        const qint64 expected = i + 1;
        if (line.parsed.problem == Problem::TooLong)
            breakAt(Problem::TooLong, line);
        if (line.incomplete && i == lines.size() - 1)
            breakAt(Problem::Incomplete, line);
        // A line without a parsed entry breaks the chain and yields no record, so entries counts
        // parsed lines only.
        if (!line.parsed.entry) {
            breakAt(line.parsed.problem, line, line.parsed.detail);
            continue;
        }
        const JournalEntry &e = *line.parsed.entry;
        if (e.sequence < expected) {
            breakAt(Problem::Reordered, line);
        } else if (e.sequence > expected) {
            // An entry that comes later in the file was moved; otherwise entries are gone.
            const bool moved = std::any_of(lines.cbegin() + i + 1, lines.cend(), [expected](const ReadLine &l) {
                return l.parsed.entry && l.parsed.entry->sequence == expected;
            });
            if (moved)
                breakAt(Problem::Reordered, line);
            else
                breakAt(Problem::Missing, line, count(expected));
        } else if (i == 0 && !e.previousHash.isEmpty()) {
            breakAt(Problem::BadField, line, QStringLiteral("prev"));
        } else if (i > 0 && e.previousHash != lines[i - 1].hash) {
            // The bytes of the line before are not those this entry followed.
            breakAt(Problem::Changed, lines[i - 1]);
        }
        // A new file's first entry names the file it continues, and only it does.
        const bool named = e.continues && e.continues->file == previousName;
        // The first line of a file past the base must name the previous file. A continuation on
        // any other line, or a wrong name, breaks as "cont".
        if ((i == 0 && number > 1) != named || (e.continues && !named))
            breakAt(Problem::BadField, line, QStringLiteral("cont"));

        JournalRecord record;
        record.entry = e;
        record.file = file.path;
        record.line = line.number;
        record.hash = line.hash;
        records.append(record);
        ++file.entries;
    }
    if (file.state == FileState::New && !lines.isEmpty())
        file.state = FileState::Intact;
    // Entries before the first break are in the chain; the one it names is not.
    for (JournalRecord &record : records)
        record.trusted = file.state != FileState::Broken || record.line < file.firstBreak.line;
    m_records.append(records);
    // The whole file's hash goes into the continuation that the next file's first entry carries.
    file.sha256 = QString::fromLatin1(whole.result().toHex());
    // size and lastLine let currentFileUnchanged detect later edits without reading the file
    // again.
    file.size = f.size();
    file.lastLine = last;
}

const Verification &Journal::open()
{
    m_opened = true;
    m_records.clear();
    m_verification = Verification();

    // The series: the base file, then every "<name>.<n>.<ext>" beside it.
    QList<int> numbers = seriesFiles(m_basePath).keys();
    // The base file is always part of the series, even when it is missing.
    if (numbers.isEmpty() || numbers.first() != 1)
        numbers.prepend(1);

    int previous = 0;
    for (int number : std::as_const(numbers)) {
        // One gap entry stands for a whole run of missing numbers: the numbers 1, 2, 5 give a
        // single MissingFile entry for file 3.
        if (number > previous + 1) {
            JournalFile gap;
            gap.path = seriesPath(previous + 1);
            gap.state = FileState::Broken;
            gap.firstBreak.problem = Problem::MissingFile;
            m_verification.files.append(gap);
        }
        previous = number;
        JournalFile file;
        file.path = seriesPath(number);
        file.number = number;
        const bool last = number == numbers.last();
        // A symlink whose target is missing still counts as present and is read, so it shows as
        // unreadable.
        if (!QFileInfo::exists(file.path) && !QFileInfo(file.path).isSymLink()) {
            // Only the base file may be missing, and only while it is the whole series.
            if (!last) {
                file.state = FileState::Broken;
                file.firstBreak.problem = Problem::MissingFile;
            }
        } else {
            readFile(number, file);
        }
        m_verification.files.append(file);
    }
    for (qsizetype i = 0; i < m_verification.files.size(); ++i) {
        if (m_verification.files[i].state == FileState::Broken) {
            m_verification.brokenFile = i;
            break;
        }
    }

    // Where new entries go: the last file, unless it is broken.
    const JournalFile &last = m_verification.files.last();
    // The next sequence follows the count of parsed entries in the last file.
    m_lastSequence = last.entries;
    m_lastLine = last.lastLine;
    m_currentSize = last.size;
    m_current = last.number;
    m_continues.reset();
    // After a broken last file, writing moves to the next number at sequence 1. Its continuation
    // names the broken file, its break and its hash.
    if (last.state == FileState::Broken) {
        m_current = last.number + 1;
        m_lastSequence = 0;
        m_lastLine.clear();
        m_currentSize = 0;
        m_continues = Continuation{fileNameOf(last.path), last.firstBreak.problem, last.firstBreak.line, last.sha256};
        // m_toldAbout keeps the user from being told twice about the same broken file when open()
        // runs again.
        if (m_toldAbout != last.path) {
            m_tellNewFile = true;
            m_noticeFile = last;
        }
    } else if (last.number > 1 && last.entries == 0) {
        // A new file whose first entry was never written still names the one before.
        const JournalFile &before = m_verification.files[m_verification.files.size() - 2];
        m_continues = Continuation{fileNameOf(before.path), before.firstBreak.problem, before.firstBreak.line, before.sha256};
    }
    m_verification.currentPath = currentPath();
    return m_verification;
}

bool Journal::currentFileUnchanged() const
{
    const QFileInfo info(currentPath());
    // A missing current file counts as unchanged only while nothing has been written to it.
    if (!info.exists() && !info.isSymLink())
        return m_currentSize == 0;
    if (!info.isFile() || info.size() != m_currentSize)
        return false;
    if (m_currentSize == 0)
        return true;
    // The last line is read again: an editor may have replaced it with one of the same length.
    QFile f(currentPath());
    // The tail is the last line plus '\n'. A size of -1 after a failed truncation never matches,
    // so the series is read again.
    const qint64 tail = m_lastLine.size() + 1;
    return f.open(QIODevice::ReadOnly) && f.seek(m_currentSize - tail) && f.read(tail) == m_lastLine + '\n';
}

AppendResult Journal::append(JournalEntry entry)
{
    // An entry the file could not hold, or not read back, would block every
    // later one: it is refused at once.
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTime();
    // The probe fills sequence, previous hash and continuation with large values: a 255-character
    // file name and 64-character hashes. If that line still fits with 1024 bytes to spare and
    // reads back, the entry's real line will too.
    JournalEntry probe = entry;
    probe.sequence = std::numeric_limits<qint64>::max() / 2;
    probe.previousHash = QByteArray(64, 'f');
    probe.continues = Continuation{QString(255, u'x'), Problem::Unreadable, probe.sequence, QString(64, u'f')};
    const QByteArray line = entryLine(probe);
    if (line.size() > MaxLineBytes - 1024 || !parseEntryLine(line).entry) {
        // A refused entry still lets the entries already waiting be written.
        AppendResult result = writePending();
        result.written = false;
        result.refused = true;
        return result;
    }
    m_pending.append(entry);
    return writePending();
}

AppendResult Journal::retryPending()
{
    return writePending();
}

AppendResult Journal::writePending()
{
    AppendResult result;
    // open() may move the target to a new file, which tell then reports once.
    if (!m_opened || !currentFileUnchanged())
        open();
    const auto tell = [this, &result] {
        if (!m_tellNewFile)
            return;
        m_tellNewFile = false;
        m_toldAbout = m_noticeFile.path;
        result.brokenFile = m_noticeFile.path;
        result.brokenBecause = m_noticeFile.firstBreak;
        result.newFile = currentPath();
    };
    // With nothing waiting, only a pending new-file notice is reported.
    if (m_pending.isEmpty()) {
        tell();
        result.written = true;
        return result;
    }

    // Unbuffered: the line goes to the system in one write; nothing stays in
    // a buffer that a later close could still write.
    QFile file;
    const auto openCurrent = [this, &file] {
        file.setFileName(currentPath());
        QDir().mkpath(QFileInfo(file.fileName()).path());
        return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    };
    bool opened = openCurrent();
    // The size is checked again after opening. If it changed in between, the series is read once
    // more, and a second mismatch leaves the queue for a later retry.
    if (opened && file.size() != m_currentSize) {
        // Written to since the check (another instance of the program): read it again.
        file.close();
        open();
        opened = openCurrent() && file.size() == m_currentSize;
    }
    const QString path = file.fileName();
    tell();
    if (!opened) {
        // An empty errorString means the open worked but the file changed meanwhile.
        result.error = file.errorString().isEmpty() ? rs("journal.rsgeaendertwaehrend") : file.errorString();
        return result;
    }

    while (!m_pending.isEmpty()) {
        JournalEntry e = m_pending.first();
        // The sequence-1 entry is the first in the file, and only it carries the continuation.
        e.sequence = m_lastSequence + 1;
        e.previousHash = m_lastSequence > 0 ? lineHash(m_lastLine) : QByteArray();
        e.continues = e.sequence == 1 ? m_continues : std::nullopt;
        const QByteArray line = entryLine(e);
        const QByteArray bytes = line + '\n';
        const qint64 start = m_currentSize;
        // On failure, writing stops and this entry and the ones after it stay pending for the
        // retry.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            result.error = file.errorString();
            // A line written in part is cut off again, so the file still
            // ends with a whole line. If even that fails, the next append
            // finds the file changed and reads it again.
            if (!file.resize(start))
                m_currentSize = -1;
            return result;
        }
        m_currentSize += bytes.size();
        m_lastSequence = e.sequence;
        m_lastLine = line;
        m_pending.removeFirst();

        JournalRecord record;
        // The record keeps the entry as it reads back from its line, else as it was built.
        record.entry = parseEntryLine(line).entry.value_or(e);
        record.file = path;
        // Line n of a file holds sequence n, so the sequence doubles as the line number.
        record.line = e.sequence;
        record.hash = lineHash(line);
        m_records.append(record);
        // The first write into a new file adds that file to the verification.
        if (m_verification.files.isEmpty() || m_verification.files.last().path != path) {
            JournalFile added;
            added.path = path;
            added.number = m_current;
            m_verification.files.append(added);
        }
        JournalFile &current = m_verification.files.last();
        // A broken file stays broken. Any other file becomes Intact once it holds an entry.
        current.state = current.state == FileState::Broken ? FileState::Broken : FileState::Intact;
        ++current.entries;
        current.size = m_currentSize;
        current.lastLine = line;
    }
    result.written = true;
    return result;
}

QList<JournalRecord> Journal::entries() const
{
    // Written records come first, then the waiting entries, marked pending and without file, line
    // or hash.
    QList<JournalRecord> all = m_records;
    for (const JournalEntry &e : m_pending) {
        JournalRecord record;
        record.entry = e;
        record.pending = true;
        all.append(record);
    }
    return all;
}

} // namespace tavix::journal
