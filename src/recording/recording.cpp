/*
 * Loads a recording file through RecordingReader, opened either from a path or from a
 * DeviceOpener. A first pass counts the rows, keeps the first and last time, the UTC offsets and
 * the configuration checksums, and fills the trend while the rows fit in maxEntries. When more
 * rows follow, the trend is cleared, the recording is marked thinned, and thin reads the file a
 * second time. That pass cuts the time span into slices and keeps a few rows of each. The
 * summarize variants give no limit, so no trend is filled. Times are made non-decreasing in both
 * passes.
 */
#include "recording/recording.h"

#include "app/numbertext.h"
#include "i18n/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <limits>

namespace tavix::recording {

namespace {

using i18n::rs;

// An opener, when given, wins; the path is used only when the opener is empty.
bool openReader(RecordingReader &reader, const DeviceOpener &open, const QString &path)
{
    return open ? reader.open(open()) : reader.open(path);
}

// The compensated conductivity per cm, in hundredths of nS, so that rows of
// every cell constant compare as whole numbers.
quint64 comparableConductivity(const wire::LiveSample &sample)
{
    // 100 / divisor is integer division; with a divisor of 10, for example, the raw value is
    // multiplied by 10.
    return quint64(sample.conductivityCompRaw) * quint64(100 / wire::cellDivisor(sample.cellConstant));
}

// One slice of a thinned recording: the rows it keeps.
class Slice
{
    using TrendEntry = live::TrendEntry;

public:
    // Every slot takes the slice's first row. Later rows then always have something to compare
    // with, and a slice of one row flushes one entry.
    void start(qint64 order, qint64 silences, const TrendEntry &entry)
    {
        const Kept row{order, silences, entry};
        m_kept.fill(row);
    }

    // Last is replaced by every row. An extreme is replaced only on a strict < or >, so for equal
    // values the earliest row stays.
    void add(qint64 order, qint64 silences, const TrendEntry &entry)
    {
        const Kept row{order, silences, entry};
        m_kept[Last] = row;
        const quint64 conductivity = comparableConductivity(entry.sample());
        if (conductivity < comparableConductivity(m_kept[LowConductivity].entry.sample()))
            m_kept[LowConductivity] = row;
        if (conductivity > comparableConductivity(m_kept[HighConductivity].entry.sample()))
            m_kept[HighConductivity] = row;
        if (entry.temperatureRaw < m_kept[LowTemperature].entry.temperatureRaw)
            m_kept[LowTemperature] = row;
        if (entry.temperatureRaw > m_kept[HighTemperature].entry.temperatureRaw)
            m_kept[HighTemperature] = row;
    }

    // The kept rows in the order of the file, each once. `silencesBefore`
    // tells whether a silence lay between the entry added last and this one.
    void flush(live::TrendBuffer &trend, qint64 &silencesBefore)
    {
        // One row can fill several slots. Each row has its own order, so an equal order means the
        // same row, and it is added once.
        std::sort(m_kept.begin(), m_kept.end(), [](const Kept &a, const Kept &b) { return a.order < b.order; });
        qint64 previous = -1;
        for (const Kept &row : m_kept) {
            if (row.order == previous)
                continue;
            previous = row.order;
            TrendEntry entry = row.entry;
            // The entry continues the line only when no silence came between it and the entry
            // flushed before it. For example, silences 2 after 2 continue, but 3 after 2 starts a
            // new line.
            if (row.silences == silencesBefore)
                entry.flags |= TrendEntry::ContinuesLine;
            trend.addEntry(entry);
            silencesBefore = row.silences;
        }
    }

private:
    enum { First, Last, LowConductivity, HighConductivity, LowTemperature, HighTemperature };
    struct Kept
    {
        qint64 order = 0;    // the row's place in the file
        qint64 silences = 0; // silences in the file up to this row
        TrendEntry entry;
    };
    std::array<Kept, KeptPerSlice> m_kept{};
};

live::TrendEntry entryOf(qint64 time, const wire::LiveSample &sample)
{
    live::TrendEntry entry;
    entry.time = time;
    entry.conductivityCompRaw = sample.conductivityCompRaw;
    entry.temperatureRaw = sample.temperatureRaw;
    entry.rangeIndex = sample.rangeIndex;
    // The cell constant goes into the flags from bit 2 upward.
    entry.flags = quint8(quint8(sample.cellConstant) << 2);
    return entry;
}

// The second pass over a recording with more rows than the chart keeps.
Refusal thin(Recording &recording, const DeviceOpener &open, qsizetype maxEntries)
{
    RecordingReader reader;
    if (!openReader(reader, open, recording.path))
        return reader.refusal();
    // Width is in the units of the row times, and the +1 keeps the last time inside the last
    // slice. For example, first 0, last 999 and 10 slices give a width of 100, and 999 falls in
    // slice 9.
    const qint64 slices = std::max<qint64>(1, maxEntries / KeptPerSlice);
    const qint64 width = std::max<qint64>(1, (recording.last - recording.first) / slices + 1);
    recording.trend.clear();

    Slice slice;
    qint64 current = -1;
    qint64 silences = 0;
    qint64 silencesBefore = -1; // the first entry continues nothing
    qint64 time = recording.first;
    RecordedRow row;
    for (qint64 order = 0; order < recording.rows; ++order) {
        // The file gave fewer rows than the first pass counted.
        if (!reader.next(&row)) {
            // The file changed between the passes (it is still being recorded to).
            Refusal changed = reader.refusal();
            if (changed.ok())
                changed = Refusal::because(Refusal::Kind::CannotRead, rs("recording.rsgeaendert"));
            return changed;
        }
        const qint64 previous = time;
        // Clamped exactly as in read, so the slice index never goes back.
        time = order == 0 ? row.time : std::max(row.time, time);
        if (order > 0 && time - previous > live::MaxSampleSpacingMs)
            ++silences;
        const live::TrendEntry entry = entryOf(time, row.sample);
        // A new index flushes the slice before it and starts the next one with this row.
        const qint64 index = (time - recording.first) / width;
        if (index != current) {
            if (current >= 0)
                slice.flush(recording.trend, silencesBefore);
            slice.start(order, silences, entry);
            current = index;
        } else {
            slice.add(order, silences, entry);
        }
    }
    // The last slice is never followed by a change of index, so it is flushed here.
    if (current >= 0)
        slice.flush(recording.trend, silencesBefore);
    return {};
}

LoadedRecording read(const DeviceOpener &open, const QString &path, std::optional<qsizetype> maxEntries)
{
    RecordingReader reader;
    if (!openReader(reader, open, path))
        return {nullptr, reader.refusal()};

    auto recording = std::make_shared<Recording>();
    recording->path = path;
    recording->titles = reader.titles();
    // The buffer holds at least one entry, even when maxEntries is 0 or below.
    if (maxEntries)
        recording->trend = live::TrendBuffer(std::max<qsizetype>(1, *maxEntries));
    QHash<quint16, qsizetype> checksumIndex;
    RecordedRow row;
    while (reader.next(&row)) {
        const qint64 time = recording->rows == 0 ? row.time : std::max(row.time, recording->last);
        if (recording->rows == 0) {
            recording->first = time;
            recording->firstRow = row;
        }
        recording->last = time;
        recording->offsets.note(time, row.utcOffset);
        // A run of equal checksums adds to the last entry. A checksum seen before adds to its
        // earlier entry. Each checksum is therefore listed once with its total rows, in the order
        // first seen: A, A, B, A gives A:3, B:1.
        if (recording->checksums.isEmpty() || recording->checksums.last().checksum != row.configChecksum) {
            const auto known = checksumIndex.constFind(row.configChecksum);
            if (known == checksumIndex.constEnd()) {
                checksumIndex.insert(row.configChecksum, recording->checksums.size());
                recording->checksums.append({row.configChecksum, 1});
            } else {
                ++recording->checksums[*known].rows;
            }
        } else {
            ++recording->checksums.last().rows;
        }
        // Once the rows reach maxEntries, the trend is cleared and filling stops; thin rebuilds it
        // afterwards.
        if (maxEntries && !recording->thinned) {
            if (recording->rows < *maxEntries) {
                recording->trend.addSample(time, row.sample);
            } else {
                recording->thinned = true;
                recording->trend.clear();
            }
        }
        ++recording->rows;
    }
    // An error from the reader discards the whole recording, even after rows were read.
    if (!reader.refusal().ok())
        return {nullptr, reader.refusal()};
    if (recording->thinned) {
        const Refusal refusal = thin(*recording, open, *maxEntries);
        if (!refusal.ok())
            return {nullptr, refusal};
    }
    return {recording, {}};
}

} // namespace

QString Recording::name() const
{
    return QFileInfo(path).fileName();
}

LoadedRecording loadRecording(const QString &path, qsizetype maxEntries)
{
    return read({}, path, maxEntries);
}

LoadedRecording loadRecording(const DeviceOpener &open, const QString &path, qsizetype maxEntries)
{
    return read(open, path, maxEntries);
}

LoadedRecording summarizeRecording(const QString &path)
{
    return read({}, path, std::nullopt);
}

LoadedRecording summarizeRecording(const DeviceOpener &open, const QString &path)
{
    return read(open, path, std::nullopt);
}

QString thinnedText(const Recording &recording, qsizetype maxEntries)
{
    // Rows and limit are shown without decimals.
    if (!recording.thinned)
        return QString();
    return rs("recording.rsausgeduennt")
        .arg(formatNumber(double(recording.rows), 0), formatNumber(double(maxEntries), 0));
}

} // namespace tavix::recording
