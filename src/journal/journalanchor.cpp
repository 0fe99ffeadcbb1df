/*
 * Turns the journal's newest written entry into an anchor to print (file name, entry number, whole
 * line hash), and checks an anchor typed back from paper against the journal. parsePrintedAnchor
 * pulls the number and hash out of free text. checkAnchor then searches entries() for a written
 * record whose hash starts with the typed digits, and whose number matches when one was given. It
 * judges whether the chain is unbroken up to that record from the Verification of the last open()
 * or verify().
 */
#include "journal/journalanchor.h"

#include "i18n/messages.h"

#include <QFileInfo>

#include <algorithm>

namespace tavix::journal {

using tavix::i18n::rs;

namespace {

// Cuts the full hex hash to its first PrintedHashDigits characters, the part a record prints.
QString printedHash(const QByteArray &hash)
{
    return QString::fromLatin1(hash.left(PrintedHashDigits));
}

// Without grouping: the number is read back from the paper.
QString number(qint64 n)
{
    return QString::number(n);
}

// Accepts both cases because typed input may be upper-case; it is only called on tokens of at
// least PrintedHashDigits characters.
bool isHex(QStringView token)
{
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

bool isDigits(QStringView token)
{
    return std::all_of(token.begin(), token.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<Anchor> anchorOf(const Journal &journal)
{
    const QList<JournalRecord> records = journal.entries();
    // Walks back from the newest record and skips pending ones, which have no file or hash yet.
    for (auto r = records.crbegin(); r != records.crend(); ++r) {
        if (r->pending)
            continue;
        // The file is compared with the base path through QFileInfo rather than as strings, so two
        // spellings of the same path both count as the first file.
        return Anchor{QFileInfo(r->file).fileName(), QFileInfo(r->file) == QFileInfo(journal.basePath()),
                      r->entry.sequence, r->hash};
    }
    return std::nullopt;
}

QString anchorText(const std::optional<Anchor> &anchor)
{
    if (!anchor)
        return rs("journal.rskeinstand");
    const QString text = rs("journal.rsanker").arg(number(anchor->sequence), printedHash(anchor->hash));
    // A later file gets its name in front, e.g. "journal.2.jsonl, " followed by the anchor text.
    return anchor->firstFile ? text : anchor->file + QStringLiteral(", ") + text;
}

std::optional<PrintedAnchor> parsePrintedAnchor(QStringView text)
{
    // Tokens of letters and digits; the hash is the first long hex token, the
    // number the last token of digits before it.
    PrintedAnchor printed;
    std::optional<qint64> lastNumber;
    qsizetype i = 0;
    // For "Eintrag 1234 · 9f3a1c0b7d2e4f61", "Eintrag" is skipped, "1234" becomes lastNumber, and
    // the 16-digit hex token returns with sequence 1234. A digits-only token of 16 or more digits
    // also counts as hex and is taken as the hash. Tokens longer than 64 characters are ignored.
    while (i < text.size()) {
        if (!text[i].isLetterOrNumber()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isLetterOrNumber())
            ++end;
        const QStringView token = text.mid(i, end - i);
        i = end;
        if (token.size() >= PrintedHashDigits && token.size() <= 64 && isHex(token)) {
            printed.hash = token.toLatin1().toLower();
            printed.sequence = lastNumber;
            return printed;
        }
        if (isDigits(token)) {
            bool ok = false;
            const qint64 n = token.toLongLong(&ok);
            // Zero, or digits that overflow qint64, clear any earlier number, so a following hash
            // comes back without a sequence.
            lastNumber = ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
        }
    }
    return std::nullopt;
}

AnchorCheck checkAnchor(const Journal &journal, const PrintedAnchor &printed)
{
    AnchorCheck check;
    check.printed = printed;
    const QList<JournalRecord> records = journal.entries();
    const Verification &verification = journal.verification();
    // The first written record, oldest first, whose hash has the typed digits as its prefix wins.
    for (const JournalRecord &r : records) {
        if (r.pending || !r.hash.startsWith(printed.hash)
            || (printed.sequence && *printed.sequence != r.entry.sequence))
            continue;
        check.record = r;
        // Unbroken up to it: within its file, and no file of the series before it broken.
        const JournalFile *brokenBefore = nullptr;
        // An untrusted record means its own file broke before it; otherwise any Broken file
        // earlier in the series breaks the chain.
        for (const JournalFile &f : verification.files) {
            if (f.path == r.file) {
                if (!r.trusted)
                    brokenBefore = &f;
                break;
            }
            if (f.state == FileState::Broken) {
                brokenBefore = &f;
                break;
            }
        }
        check.kind = brokenBefore ? AnchorCheck::Kind::HeldBroken : AnchorCheck::Kind::Held;
        if (brokenBefore)
            check.breakText = breakText(QFileInfo(brokenBefore->path).fileName(), brokenBefore->firstBreak);
        return check;
    }
    if (printed.sequence) {
        QList<QByteArray> now;
        for (const JournalRecord &r : records) {
            if (!r.pending && r.entry.sequence == *printed.sequence)
                now.append(r.hash);
        }
        // If two written records carry that number, hashNow stays empty.
        if (now.size() == 1)
            check.hashNow = now.first();
    }
    return check;
}

QString AnchorCheck::text() const
{
    switch (kind) {
    case Kind::Held:
        return rs("journal.rsgedrucktgehalten").arg(number(record.entry.sequence), displayTime(record.entry.time));
    case Kind::HeldBroken:
        return rs("journal.rsgedrucktgebrochen").arg(number(record.entry.sequence), displayTime(record.entry.time), breakText);
    case Kind::NotHeld:
        break;
    }
    QString text = rs("journal.rsgedrucktfehlt").arg(QString::fromLatin1(printed.hash));
    if (!hashNow.isEmpty())
        text += QLatin1Char(' ') + rs("journal.rsgedrucktjetzt").arg(number(*printed.sequence), printedHash(hashNow));
    return text;
}

} // namespace tavix::journal
