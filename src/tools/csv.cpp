/*
 * Builds CSV output from the field upward. csvField quotes one field, csvLine joins fields with
 * the separator, and csvDocument adds the byte order mark and line ends and encodes to UTF-8.
 * writeCsvFile passes the bytes to writeFileSafely. isoDateTime and withCsvExtension format time
 * stamps and file names for these files.
 */
#include "tools/csv.h"

#include "app/safefile.h"

#include <QFileInfo>

#include <cstdlib>

namespace tavix::tools {

QString csvField(const QString &text)
{
    // Fields are quoted only when needed. For example, a;b becomes "a;b", and say "hi" becomes
    // "say ""hi""".
    const bool quoted = text.contains(CsvSeparator) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(csvField(field));
    return quoted.join(CsvSeparator);
}

QByteArray csvDocument(const QStringList &lines)
{
    QByteArray bytes = CsvByteOrderMark;
    for (const QString &line : lines)
        bytes += line.toUtf8() + CsvLineEnd;
    return bytes;
}

QString isoDateTime(const QDateTime &time)
{
    // Qt writes "Z" for UTC and nothing for local time; the offset is always written.
    const int offset = time.offsetFromUtc();
    // The sign comes from the offset itself, so an offset of -12600 s gives 210 minutes and
    // "-03:30". An offset of 19800 s gives "+05:30", and zero gives "+00:00".
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString withCsvExtension(const QString &path)
{
    // The suffix is the text after the last dot, compared case-insensitively.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return path;
    return path + QStringLiteral(".csv");
}

bool writeCsvFile(const QString &path, const QStringList &lines, QString *reason)
{
    return writeFileSafely(path, csvDocument(lines), reason);
}

} // namespace tavix::tools
