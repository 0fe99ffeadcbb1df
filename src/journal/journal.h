#pragma once

// The change journal: one JSON line per write, read, file opened or saved and
// loop check, in a per-user file that only ever grows. Every line carries the
// SHA-256 of the line before it, so a line edited, deleted or moved by hand
// breaks the chain. A file that is broken is never written again: new entries
// go to a new file beside it ("journal.2.jsonl") whose first entry names it.
// The journal never holds up the work: an entry that cannot be written waits
// in memory and is written with the next one. Nothing here throws.
// Format and limits: docs/journal.md. Plain module: QtCore only.

#include "journal/journalentry.h"

#include <QList>
#include <QMap>
#include <QString>

namespace tavix::journal {

enum class FileState {
    New,    // not there yet, or empty
    Intact, // every line read and in the chain
    Broken, // see its first break; never written again
};

// Where a file stops being trustworthy.
struct Break
{
    Problem problem = Problem::None;
    qint64 line = 0;     // 1-based line of the file; 0 for the file as a whole
    qint64 sequence = 0; // the entry named; 0 when its line could not be read
    QDateTime time;      // that entry's time, when readable
    QString detail;      // the field, the parser's or the system's text
};

struct JournalFile
{
    QString path;
    int number = 1; // in the series
    FileState state = FileState::New;
    Break firstBreak;
    qint64 entries = 0; // lines read as entries, also after a break
    QString sha256;     // of the whole file as read; empty when unreadable
    // What the chain goes on from.
    qint64 size = 0;
    QByteArray lastLine;
};

struct Verification
{
    QList<JournalFile> files; // the series, oldest first
    QString currentPath;      // the file new entries go to
    // The first broken file of the series and its first break.
    qsizetype brokenFile = -1;

    bool intact() const { return brokenFile < 0; }
    const JournalFile *firstBroken() const { return intact() ? nullptr : &files[brokenFile]; }
    qint64 entries() const;
    // One paragraph for the user, in the current language: intact, or which
    // entry of which file is the first broken one and why.
    QString text() const;
};

// What a file's break means, in the current language.
QString breakText(const QString &fileName, const Break &b);

// An entry's time as the window shows it: the user's date and long time
// format, in the local time zone.
QString displayTime(const QDateTime &time);

// An entry as the journal holds it.
struct JournalRecord
{
    JournalEntry entry;
    QString file;        // the journal file it is in; empty while pending
    qint64 line = 0;
    bool trusted = true; // in the chain: before the first break of its file
    bool pending = false; // not written yet
    QByteArray hash;      // SHA-256 of its line as stored, lower-case hex; empty while pending
};

struct AppendResult
{
    bool written = false; // this entry and every one waiting before it are in the file
    QString error;        // why not (the system's text); the entry waits in memory
    bool refused = false; // the entry cannot be written at all (too large, a time out of range); not kept
    // Set once, by the first append after the journal found its file broken:
    // the broken file and the new one that takes the entries from now on.
    QString brokenFile;
    QString newFile;
    Break brokenBecause;

    // What to tell the user, in the current language; empty when all went well.
    QString message() const;
};

// Where the program keeps its journal: journal.jsonl in the user's data
// folder under the program's settings name, QOB/Tavix-2xAnalog (on Linux
// ~/.local/share/QOB/Tavix-2xAnalog, on Windows
// %LOCALAPPDATA%\QOB\Tavix-2xAnalog).
QString defaultJournalPath();
// Where versions before kept it: a folder named after the task-bar title,
// ~/.local/share/Tavix-Analog on Linux, %APPDATA%\Tavix-Analog on Windows.
QString formerJournalPath();

// The files of a journal's series that exist: the base file and every
// "<name>.<n>.<ext>" beside it, by their number (1 is the base file).
QMap<int, QString> seriesFiles(const QString &basePath);

// A journal found in a former place is moved, all its files or none, to
// the new place, so one chain goes on; when that cannot be done it is used
// where it is. A journal in both places stays in both: the new one is used
// and the old one is named.
struct Relocation
{
    enum class Kind { Nothing, Moved, UsedInPlace, BothKept };
    Kind kind = Kind::Nothing;
    QString path;   // the journal to use
    QString former; // the journal found in the former place
    QString error;  // why it could not be moved
    // What happened, for the protocol; empty when nothing did.
    QString text() const;
};
Relocation relocateJournal(const QString &formerPath, const QString &path);

class Journal
{
public:
    explicit Journal(QString path);

    // The path given; the series is this file, then "<name>.2.<ext>", ...
    const QString &basePath() const { return m_basePath; }
    // The file new entries go to.
    QString currentPath() const;
    // The n-th file of the series (1 is the base path).
    QString seriesPath(int number) const;

    // Reads and checks every file of the series. Entries waiting in memory stay.
    const Verification &open();
    // The same, again from the disk: files may have changed since.
    const Verification &verify() { return open(); }
    const Verification &verification() const { return m_verification; }

    // Fills in the chain, writes the line and its line end in one write, in
    // append mode, and flushes. Entries waiting from before go first.
    AppendResult append(JournalEntry entry);
    // Writes the entries waiting in memory, if it can now.
    AppendResult retryPending();
    qsizetype pendingCount() const { return m_pending.size(); }

    // Every entry read or written, oldest first, then those waiting.
    QList<JournalRecord> entries() const;

private:
    AppendResult writePending();
    bool currentFileUnchanged() const;
    void readFile(int number, JournalFile &file);

    QString m_basePath;
    bool m_opened = false;
    Verification m_verification;
    QList<JournalRecord> m_records;
    QList<JournalEntry> m_pending;

    // The file new entries go to, and what the chain continues from.
    int m_current = 1;
    qint64 m_currentSize = 0;
    QByteArray m_lastLine; // the file's last line, without its line end
    qint64 m_lastSequence = 0;
    std::optional<Continuation> m_continues; // for the first entry of a new file
    // The user is told once that a broken file made a new one.
    bool m_tellNewFile = false;
    JournalFile m_noticeFile;
    QString m_toldAbout;
};

} // namespace tavix::journal
