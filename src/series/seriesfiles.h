#pragma once

// What a series leaves in its folder: the record of each device, named after
// its measuring point and the date, and the summary of the whole series as
// CSV. Names are made so that Windows can hold them wherever the folder is,
// and a file already there is never replaced: the name gets a number.
// Plain module: QtCore only.

#include <QDate>
#include <QDir>
#include <QList>
#include <QString>

#include <optional>

namespace tavix::series {

// How one step of a device went.
enum class Check { NotDone, Passed, Failed, Skipped };

// How a device of the series ended.
enum class Result { Running, Done, Failed };

// One row of the series' table.
struct DeviceRow
{
    QString tag;
    QString serial;                 // empty: the device reports none
    std::optional<quint16> checksum; // of the configuration written
    Check readBack = Check::NotDone;
    Check loopCheck = Check::NotDone; // Skipped: not part of the series
    QString recordFile;             // the file name in the folder
    Result result = Result::Running;
    QString reason;                 // why it failed, in the user's language

    friend bool operator==(const DeviceRow &, const DeviceRow &) = default;
};

// A name Windows can hold: the characters it refuses (\ / : * ? " < > |
// and controls) become "_", trailing dots and blanks go, and a reserved
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension) gets
// a "_" in front. Empty: "Tavix".
QString windowsFileName(const QString &name);

// "<tag>_<date>.pdf", made safe.
QString recordFileName(const QString &tag, const QDate &date);
// "Serie_<date>.csv".
QString summaryFileName(const QDate &date);

// `name` when no file of that name is in `folder` (nor in `taken`), else
// "<base>_2<.ext>", "<base>_3<.ext>" ….
QString freeFileName(const QDir &folder, const QString &name, const QStringList &taken = {});

// The texts of the table's cells, in the user's language.
QString checkText(Check check);
QString resultText(const DeviceRow &row);
QString checksumText(const std::optional<quint16> &checksum);

// The column of the result in the table.
inline constexpr int ResultColumn = 6;

// The table's header and rows as the window, the page and the CSV show them.
QStringList tableHeader();
QStringList tableCells(const DeviceRow &row);

// The summary: byte order mark, header, one line per device, CR LF.
QByteArray summaryCsv(const QList<DeviceRow> &rows);

} // namespace tavix::series
