#pragma once

// A recording opened for the trend chart: its samples as trend entries, its
// time span, the UTC offsets it was written in and what it says about the
// device (checksums, range, cell constant).
//
// The chart keeps at most maxEntries entries, the memory the live trend has
// (TrendBuffer::DefaultCapacity, 16 MiB: twelve days at one row a second).
// A recording with more rows is read twice, row by row, and never held
// whole: the first pass checks every row and finds the span, the second
// thins it. The span is cut into maxEntries / 6 equal slices, and of each
// slice only the first and the last row and the rows with the lowest and
// highest compensated conductivity and temperature are kept. A slice is far
// narrower than a pixel column of the chart, so each column still shows the
// lowest and highest value of its rows, and no spike is lost. Silences of
// the file stay silences: entries that stand for rows without a silence
// between them continue the line (TrendEntry::ContinuesLine).
// Plain module: QtCore only.

#include "live/trendbuffer.h"
#include "live/zoneoffsets.h"
#include "recording/recordingreader.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tavix::recording {

inline constexpr int KeptPerSlice = 6;

// How many rows carried a checksum.
struct ChecksumUse
{
    quint16 checksum = 0;
    qint64 rows = 0;

    friend bool operator==(const ChecksumUse &, const ChecksumUse &) = default;
};

struct Recording
{
    QString path;
    QStringList titles;   // the header's, in the language it was recorded in
    qint64 rows = 0;      // rows in the file
    qint64 first = 0;     // time of the first row, ms since 1970 UTC
    qint64 last = 0;      // of the last row; a row earlier than the one before counts as at its time
    bool thinned = false; // more rows than the chart keeps
    live::TrendBuffer trend{1}; // empty when only summarised
    live::ZoneOffsets offsets;
    QList<ChecksumUse> checksums; // in the order they first appear
    RecordedRow firstRow;         // when there are rows

    bool isEmpty() const { return rows == 0; }
    // The file's name without its folder.
    QString name() const;
};

struct LoadedRecording
{
    std::shared_ptr<Recording> recording; // empty when refused
    Refusal refusal;

    bool ok() const { return refusal.ok() && recording; }
};

// Opens a new device on the recording's bytes for each pass.
using DeviceOpener = std::function<std::unique_ptr<QIODevice>()>;

// For the chart: every row, or the thinned rows when more than maxEntries.
LoadedRecording loadRecording(const QString &path, qsizetype maxEntries = live::TrendBuffer::DefaultCapacity);
LoadedRecording loadRecording(const DeviceOpener &open, const QString &path,
                              qsizetype maxEntries = live::TrendBuffer::DefaultCapacity);

// Every row checked, the span, offsets and checksums; no entries kept.
LoadedRecording summarizeRecording(const QString &path);
LoadedRecording summarizeRecording(const DeviceOpener &open, const QString &path);

// What the user is told about a thinned recording, in the user's language;
// empty when it is shown whole.
QString thinnedText(const Recording &recording, qsizetype maxEntries = live::TrendBuffer::DefaultCapacity);

} // namespace tavix::recording
