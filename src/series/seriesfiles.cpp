/*
 * Turns the rows of a series into file names and table texts. windowsFileName cleans any name so
 * Windows can hold it, recordFileName and summaryFileName build the names of a device's PDF and
 * the series' CSV, and freeFileName adds a counter until the candidate is taken neither in the
 * folder nor in the list of names already handed out. checkText, resultText and checksumText each
 * render one cell, tableCells puts them in the order of tableHeader's seven columns, and
 * summaryCsv joins both through tools::csvLine and csvDocument.
 */
#include "series/seriesfiles.h"

#include "i18n/messages.h"
#include "tools/csv.h"

#include <QFileInfo>

using tavix::i18n::rs;

namespace tavix::series {

namespace {

// The stem is the text before the first dot, trimmed and upper-cased, so "com3.txt" gives "COM3"
// and is reserved, while "COM0" or "COM10" fail the digit or length test and are not.
bool reservedName(const QString &name)
{
    // Windows takes these as devices whatever the extension.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (plain.contains(stem))
        return true;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
    return false;
}

} // namespace

QString windowsFileName(const QString &name)
{
    QString safe;
    for (const QChar c : name) {
        // Example: "A/1:x" becomes "A_1_x"; code points below 0x20 (tab, newline) are replaced
        // too.
        const bool forbidden = c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
        safe += forbidden ? QLatin1Char('_') : c;
    }
    // Windows drops trailing dots and blanks; a name of dots is no name.
    while (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    safe = safe.trimmed();
    // A name that was only dots and blanks is empty here.
    if (safe.isEmpty())
        return QStringLiteral("Tavix");
    // Example: "nul.pdf" becomes "_nul.pdf".
    if (reservedName(safe))
        safe.prepend(QLatin1Char('_'));
    return safe;
}

QString recordFileName(const QString &tag, const QDate &date)
{
    // The tag and ISO date (yyyy-MM-dd) are cleaned together and ".pdf" added after, so the suffix
    // is never replaced; a tag "A/1" gives "A_1_<date>.pdf".
    return windowsFileName(tag + QLatin1Char('_') + date.toString(Qt::ISODate)) + QStringLiteral(".pdf");
}

QString summaryFileName(const QDate &date)
{
    // Not passed through windowsFileName: the fixed text and an ISO date hold only letters,
    // digits, "_" and "-".
    return QStringLiteral("Serie_") + date.toString(Qt::ISODate) + QStringLiteral(".csv");
}

QString freeFileName(const QDir &folder, const QString &name, const QStringList &taken)
{
    const auto used = [&](const QString &candidate) {
        // Windows does not tell "A.pdf" from "a.pdf".
        for (const QString &t : taken) {
            if (t.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        // The folder check goes by the file system, which on Windows also ignores case.
        return QFileInfo::exists(folder.filePath(candidate));
    };
    if (!used(name))
        return name;
    const QFileInfo info(name);
    // completeBaseName keeps everything before the last dot, so "x.y.pdf" tries "x.y_2.pdf", then
    // "x.y_3.pdf"; a name without a suffix just gets "_2".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // No upper bound: the loop returns the first free number.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        if (!used(candidate))
            return candidate;
    }
}

QString checkText(Check check)
{
    switch (check) {
    // A dash, not translated, for a step that has not run.
    case Check::NotDone: return QStringLiteral("–");
    case Check::Passed: return rs("series.rsbestanden");
    case Check::Failed: return rs("series.rsfehlgeschlagen");
    case Check::Skipped: return rs("series.rsnichtvorgesehen");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString resultText(const DeviceRow &row)
{
    switch (row.result) {
    case Result::Running: return rs("series.rslaeuft");
    case Result::Done: return rs("series.rsinordnung");
    case Result::Failed: return rs("series.rsfehler").arg(row.reason);
    }
    return {};
}

QString checksumText(const std::optional<quint16> &checksum)
{
    if (!checksum)
        return QStringLiteral("–");
    // Four upper-case hex digits: 0x1a gives "0x001A".
    return QStringLiteral("0x") + QString::number(*checksum, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QStringList tableHeader()
{
    return {rs("series.rsspaltemessstelle"), rs("series.rsspalteseriennummer"), rs("series.rsspaltepruefsumme"),
            rs("series.rsspalteruecklesen"), rs("series.rsspalteschleifentest"), rs("series.rsspaltebericht"),
            rs("series.rsspalteergebnis")};
}

QStringList tableCells(const DeviceRow &row)
{
    // Same order as tableHeader; the result ends up at ResultColumn, the last of seven.
    return {row.tag,
            row.serial.isEmpty() ? rs("series.rsohneseriennummer") : row.serial,
            checksumText(row.checksum),
            checkText(row.readBack),
            checkText(row.loopCheck),
            row.recordFile,
            resultText(row)};
}

QByteArray summaryCsv(const QList<DeviceRow> &rows)
{
    // The header is the first line, then one line per row in the order given.
    QStringList lines{tools::csvLine(tableHeader())};
    for (const DeviceRow &row : rows)
        lines += tools::csvLine(tableCells(row));
    return tools::csvDocument(lines);
}

} // namespace tavix::series
