#pragma once

// Recordings as "Aufzeichnen" writes them, for the suites that read them back.

#include "device/wireformat.h"
#include "live/csvrecording.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <algorithm>

namespace recordingtesting {

using namespace Qt::StringLiterals;

inline const tavix::live::CsvTitles GermanTitles{u"Zeit"_s,           u"Temperatur"_s,     u"Widerstand unkompensiert"_s,
                                                 u"LF unkompensiert"_s, u"LF kompensiert"_s, u"Messbereich"_s,
                                                 u"Zellkonstante"_s,   u"Konfig-CRC"_s,     u"Programmversion"_s};

inline tavix::wire::LiveSample sample(quint32 compensated, quint16 temperature = 235,
                                      tavix::wire::LiveCellConstant cell = tavix::wire::LiveCellConstant::ZK1,
                                      quint8 range = 5)
{
    tavix::wire::LiveSample s;
    s.conductivityCompRaw = compensated;
    s.conductivityRaw = compensated + compensated / 20;
    // A conductance of a few nS gives a resistance beyond the field: its largest value.
    s.resistanceRaw = s.conductivityRaw ? quint32(std::min(1e10 / s.conductivityRaw, 4294967295.0)) : 0;
    s.temperatureRaw = temperature;
    s.cellConstant = cell;
    s.rangeIndex = range;
    return s;
}

struct Row
{
    QDateTime time;
    tavix::wire::LiveSample sample;
    quint16 checksum = 0x1E05;
};

// The bytes of a recording of `rows`, as CsvRecorder writes them.
inline QByteArray recordingBytes(const QList<Row> &rows, const tavix::live::CsvTitles &titles = GermanTitles)
{
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + tavix::live::csvHeader(titles).toUtf8() + "\r\n";
    for (const Row &row : rows)
        bytes += tavix::live::csvRow(row.time, row.sample, row.checksum, u"1.0.0.8"_s).toUtf8() + "\r\n";
    return bytes;
}

// `count` rows a second apart from 2024-05-01 14:00:00 +02:00, the
// conductivity rising by 1 nS a row.
inline QList<Row> steadyRows(int count, int utcOffset = 7200)
{
    QList<Row> rows;
    const QDateTime start(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(utcOffset));
    for (int i = 0; i < count; ++i)
        rows.append({start.addSecs(i), sample(quint32(2500000 + i), quint16(235 + i % 7))});
    return rows;
}

} // namespace recordingtesting
