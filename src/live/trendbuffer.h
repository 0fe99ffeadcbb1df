#pragma once

// The trend of the live values: every accepted measurement since the program
// started, and the gaps between them (a rejected answer, polling switched
// off, the device unplugged), oldest first.
//
// The buffer is a ring of fixed capacity: when it is full, each new entry
// replaces the oldest. An entry takes 16 bytes and the storage grows in
// chunks as entries come, so the default capacity (2^20 entries, 16 MiB)
// holds more than a week at one sample a second, and a short session costs
// little. Plain module: QtCore only.

#include "device/livevalues.h"
#include "device/wireformat.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace tavix::live {

// Answers further apart than this leave a silence in the trend: its line
// breaks there, though nothing was recorded that could be named.
inline constexpr qint64 MaxSampleSpacingMs = 5000;

// Why the trend has a gap. None marks a sample.
enum class TrendGap : quint8 { None = 0, Rejected = 1, Stopped = 2, Unplugged = 3 };

// One sample or gap, as the device reported it (raw values, so nothing is
// lost to rounding).
struct TrendEntry
{
    qint64 time = 0;                 // ms since 1970-01-01 UTC
    quint32 conductivityCompRaw = 0; // nS, before the cell constant
    quint16 temperatureRaw = 0;      // 0.1 °C
    quint8 rangeIndex = 0;           // the device's range
    quint8 flags = 0;                // bits 0-1 the gap, bits 2-3 the cell constant, bit 4 ContinuesLine

    // Set only in a thinned recording, where entries stand for many rows: the
    // line runs on from the entry before, however far apart the two are, as
    // no silence lay between them in the file.
    static constexpr quint8 ContinuesLine = 0x10;

    TrendGap gap() const { return TrendGap(flags & 0x3); }
    bool continuesLine() const { return flags & ContinuesLine; }
    bool isGap() const { return gap() != TrendGap::None; }
    wire::LiveCellConstant cellConstant() const { return wire::LiveCellConstant((flags >> 2) & 0x3); }
    // The sample as the device sent it, without the values a trend does not
    // keep (resistance, uncompensated conductivity, shunt).
    wire::LiveSample sample() const;
    wire::PhysicalValues values() const { return wire::physicalValues(sample()); }
};
static_assert(sizeof(TrendEntry) == 16, "a week of samples must stay small");

class TrendBuffer
{
public:
    static constexpr qsizetype ChunkEntries = 4096; // 64 KiB
    static constexpr qsizetype DefaultCapacity = 256 * ChunkEntries;

    // The capacity is rounded up to whole chunks.
    explicit TrendBuffer(qsizetype capacity = DefaultCapacity);

    qsizetype capacity() const { return m_capacity; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // 0 is the oldest entry.
    const TrendEntry &at(qsizetype index) const;
    const TrendEntry &last() const { return at(m_size - 1); }
    // The first entry at or after `time`; size() when there is none.
    qsizetype lowerBound(qint64 time) const;
    // The newest sample, if any.
    std::optional<qsizetype> lastSampleIndex() const;

    // Times never go backwards: an entry earlier than the newest one (the
    // clock was set back) takes the newest one's time.
    void addSample(qint64 time, const wire::LiveSample &sample);
    // A gap right after another gap, or before any entry, says nothing new
    // and is not stored.
    void addGap(qint64 time, TrendGap reason);
    // An entry as it stands (a recording's samples with their flags); its
    // time is kept from going backwards as above.
    void addEntry(const TrendEntry &entry) { push(entry); }
    void clear();

    // The storage held, in bytes.
    qint64 memoryBytes() const;

private:
    void push(TrendEntry entry);
    TrendEntry &slot(qsizetype index);

    qsizetype m_capacity;
    qsizetype m_start = 0; // slot of the oldest entry
    qsizetype m_size = 0;
    std::vector<std::unique_ptr<TrendEntry[]>> m_chunks; // allocated as the ring fills
};

} // namespace tavix::live
