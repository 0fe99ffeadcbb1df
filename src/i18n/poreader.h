#pragma once

// Reader of GNU gettext PO catalogues (the text form, not compiled .mo files).
// Written here because the GNU library for it is GPL-only and hard to ship on
// Windows; the catalogues need only the plain syntax below.
//
// Understood: comments ("#", "#.", "#|", "#~" are skipped), reference comments
// ("#: a b"), flag comments ("#, fuzzy, c-format"), msgctxt, msgid,
// msgid_plural, msgstr and msgstr[n], strings continued over several lines,
// and the C escapes (\n \t \r \a \b \f \v \\ \" \' \? octal \ooo, hex \xHH).
// The header's charset decides the decoding (UTF-8 when it names none).
//
// A malformed catalogue is read as far as it is sound: reading stops at the
// first fault, the entries completed before it are kept, and the fault is
// reported with its line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavix::i18n {

struct PoEntry
{
    bool hasContext = false;
    QString context;              // msgctxt
    QString id;                   // msgid
    QString idPlural;             // msgid_plural, empty when none
    QStringList translations;     // msgstr, or msgstr[0], msgstr[1] ...
    QStringList references;       // words of the "#:" comments
    QStringList flags;            // words of the "#," comments

    bool isFuzzy() const { return flags.contains(QStringLiteral("fuzzy")); }
    bool isHeader() const { return !hasContext && id.isEmpty(); }
    // The singular translation; empty when the entry has none.
    QString translation() const { return translations.isEmpty() ? QString() : translations.first(); }
};

struct PoCatalogue
{
    QList<PoEntry> entries;       // in file order, the header included
    QString error;                // empty when the whole file was read
    int errorLine = 0;            // 1-based line of the fault, 0 when none

    bool isComplete() const { return error.isEmpty(); }
};

// Catalogues beyond this size are refused unread.
inline constexpr qint64 MaxCatalogueBytes = 8 * 1024 * 1024;

PoCatalogue readPo(const QByteArray &data);
PoCatalogue readPoFile(const QString &path);

} // namespace tavix::i18n
