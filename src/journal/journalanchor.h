#pragma once

// A journal's place at one moment, printed on a signed record: its newest
// entry and the SHA-256 of that entry's line. Whoever rewrites the whole
// journal can recompute every hash of the chain, but cannot give a line the
// hash on the paper: the check looks for the printed hash among the lines
// the journal holds now. Plain module: QtCore only.

#include "journal/journal.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavix::journal {

// The hash's leading hex digits a record prints: 64 bits, as for the
// configuration file's hash.
inline constexpr int PrintedHashDigits = 16;

struct Anchor
{
    QString file;          // the journal file holding the entry, its name
    bool firstFile = true; // the series' first file (then the file is not printed)
    qint64 sequence = 0;
    QByteArray hash;       // of the entry's line, lower-case hex, whole

    friend bool operator==(const Anchor &, const Anchor &) = default;
};

// The newest entry written; none while the journal holds no entry.
std::optional<Anchor> anchorOf(const Journal &journal);

// As printed: "Eintrag 1234 · 9f3a1c0b7d2e4f61", with the file's name before
// it when it is not the first of the series; "noch kein Eintrag" without one.
QString anchorText(const std::optional<Anchor> &anchor);

// What a technician types from the paper: the hash (at least
// PrintedHashDigits hex digits, any case) and, before it, the entry's
// number if given. Anything around them ("Journal:", "Eintrag", "·", "…")
// is ignored.
struct PrintedAnchor
{
    std::optional<qint64> sequence;
    QByteArray hash; // lower-case hex, as many digits as were typed

    friend bool operator==(const PrintedAnchor &, const PrintedAnchor &) = default;
};
std::optional<PrintedAnchor> parsePrintedAnchor(QStringView text);

struct AnchorCheck
{
    enum class Kind {
        Held,        // a line of the journal has the hash, and the chain is unbroken up to it
        HeldBroken,  // a line has it, but the chain breaks before it
        NotHeld,     // no line has it: rewritten since, or another journal
    };
    Kind kind = Kind::NotHeld;
    PrintedAnchor printed;
    JournalRecord record; // Held, HeldBroken: the entry with the hash
    QString breakText;    // HeldBroken: where the chain breaks before it
    // NotHeld: the hash the printed entry number has now, when one entry has it.
    QByteArray hashNow;

    // One paragraph for the user, in the current language.
    QString text() const;
};

// Checked against what the journal read at its last open() or verify().
AnchorCheck checkAnchor(const Journal &journal, const PrintedAnchor &printed);

} // namespace tavix::journal
