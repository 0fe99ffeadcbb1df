#pragma once

// The program's CSV files for spreadsheet programs, all written one way:
// UTF-8 with a byte order mark, fields separated by ";" and lines by CR LF.
// Numbers have a decimal comma and no grouping, as every number the program
// stores; with the comma taken, the separator is ";" in every language, so a
// file reads the same wherever it was written. Plain module: QtCore only.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavix::tools {

inline constexpr QChar CsvSeparator(u';');
inline const QByteArray CsvByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
inline const QByteArray CsvLineEnd = QByteArrayLiteral("\r\n");

// A field as it stands between separators: quoted, with doubled quotes,
// when it holds the separator, a quote or a line break.
QString csvField(const QString &text);
// The fields of one line, each as csvField gives it, without the line end.
QString csvLine(const QStringList &fields);
// A whole file: the byte order mark, then each line with its line end.
QByteArray csvDocument(const QStringList &lines);

// Date and time with the UTC offset, ISO 8601: 2024-05-01T14:03:27+02:00.
QString isoDateTime(const QDateTime &time);

// "log" and "log.txt" become "log.csv" and "log.txt.csv"; "Log.CSV" stays.
QString withCsvExtension(const QString &path);

// Writes a whole file so that a failed write leaves the file that was there;
// false, with the reason, when it cannot.
bool writeCsvFile(const QString &path, const QStringList &lines, QString *reason);

} // namespace tavix::tools
