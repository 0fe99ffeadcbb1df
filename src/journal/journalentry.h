#pragma once

// One entry of the change journal and its line in the journal file: a JSON
// object on one line, read back exactly as written. The format is described
// in docs/journal.md. Plain module: QtCore only.

#include "device/deviceidentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tavix::journal {

enum class Action { Write, Read, Open, Save, LoopCheck, Commission };

inline constexpr Action AllActions[] = {Action::Write,    Action::Read,      Action::Open,
                                        Action::Save,     Action::LoopCheck, Action::Commission};

// Stable name of an action in the file ("write", "loopcheck"), and back.
QString actionKey(Action action);
std::optional<Action> actionFromKey(QStringView key);
// The action as the user's language names it ("Schreiben").
QString actionText(Action action);

// A field the device held before a write and after it. `field` is a
// compare::fieldKey ("range"); texts are as the user read them.
struct Change
{
    QString field;
    QString oldText;
    QString newText;
    friend bool operator==(const Change &, const Change &) = default;
};

// A field of a whole configuration.
struct Setting
{
    QString field;
    QString text;
    friend bool operator==(const Setting &, const Setting &) = default;
};

// What can be wrong with a journal file. The keys (problemKey) are stored in
// the first entry of a file that continues a broken one.
enum class Problem {
    None,
    Unreadable,     // cannot be opened or read, or is no plain file
    MissingFile,    // a file of the series is gone
    TooLong,        // a line longer than MaxLineBytes
    InvalidUtf8,
    NotJson,        // not a JSON object
    BadField,       // a field missing or of the wrong form
    UnknownVersion, // written by a later format
    Incomplete,     // the last line has no line end: written in part
    Changed,        // the next entry's hash does not match this entry's bytes
    Missing,        // entries missing before this one (a sequence gap)
    Reordered,      // this entry is not in its place
};

QString problemKey(Problem problem);
std::optional<Problem> problemFromKey(QStringView key);

// The first entry of a file that continues a broken one names that file.
struct Continuation
{
    QString file;      // its name, in the same folder
    Problem problem = Problem::None;
    qint64 line = 0;   // where it broke; 0 for the whole file
    QString sha256;    // of its bytes when it was continued; empty when unreadable
    friend bool operator==(const Continuation &, const Continuation &) = default;
};

struct JournalEntry
{
    QDateTime time; // with its offset from UTC, to the second
    QString user;
    QString computer;
    Action action = Action::Write;
    QString manufacturer; // the device's HID strings; empty without a device
    QString product;
    QString serial;       // its USB serial number; empty when it reports none, and in older journals
    std::optional<quint16> checksumBefore;
    std::optional<quint16> checksumAfter;
    QString path;   // file actions: the configuration file; a commissioning: its record
    QString sha256; // of that file's bytes, hex
    QString tag;    // a commissioning: the measuring point's name
    QList<Change> changes;
    QList<Setting> configuration; // the whole configuration, when no changes can be told
    QJsonObject loopCheck;

    // The chain, filled in when the entry is appended.
    qint64 sequence = 0;     // 1 for a file's first entry, then one more each
    QByteArray previousHash; // SHA-256 of the previous line's bytes, lower-case hex; empty for the first
    std::optional<Continuation> continues;

    device::DeviceIdentity device() const { return {manufacturer, product, serial}; }

    friend bool operator==(const JournalEntry &, const JournalEntry &) = default;
};

// Lines longer than this are refused when read, and entries that would make
// one are refused when appended.
inline constexpr qint64 MaxLineBytes = 1024 * 1024;
inline constexpr int FormatVersion = 1;

// The line of an entry, without its line end.
QByteArray entryLine(const JournalEntry &entry);

// SHA-256 of a line's bytes as stored in the next entry.
QByteArray lineHash(QByteArrayView line);

struct ParsedLine
{
    std::optional<JournalEntry> entry;
    Problem problem = Problem::None;
    QString detail; // the field, or the JSON parser's message
};

// Reads one line (without its line end). Checks its form only; whether it
// fits the chain is the journal's business.
ParsedLine parseEntryLine(QByteArrayView line);

// ISO 8601 with the offset: 2024-05-01T14:03:27+02:00.
QString entryTimeText(const QDateTime &time);

// Helpers for the user of the library (in the process's environment).
QString currentUserName();
QString computerName();

} // namespace tavix::journal
