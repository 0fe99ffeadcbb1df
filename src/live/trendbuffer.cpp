/*
 * Keeps the trend as a ring of entries spread over fixed-size chunks, and slot allocates a chunk
 * the first time one of its entries is written. push puts each entry after the newest one, or over
 * the oldest once the ring is full, and keeps times from going backwards; that order is what lets
 * lowerBound search by time. at maps a logical index, 0 being the oldest, onto the ring starting
 * from m_start.
 */
#include "live/trendbuffer.h"

#include <algorithm>

namespace tavix::live {

wire::LiveSample TrendEntry::sample() const
{
    wire::LiveSample s;
    s.cellConstant = cellConstant();
    s.rangeIndex = rangeIndex;
    s.temperatureRaw = temperatureRaw;
    s.conductivityCompRaw = conductivityCompRaw;
    return s;
}

// Rounds up to whole chunks, at least one: 5000 asks for (5000 + 4095) / 4096 = 2 chunks, so 8192
// entries; 0 or a negative capacity gets one chunk of 4096. Only the empty chunk pointers are made
// here.
TrendBuffer::TrendBuffer(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(1, (capacity + ChunkEntries - 1) / ChunkEntries) * ChunkEntries)
{
    m_chunks.resize(std::size_t(m_capacity / ChunkEntries));
}

const TrendEntry &TrendBuffer::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_size);
    qsizetype physical = m_start + index; // a subtraction, not a division: charts read every entry
    // m_start and index both lie below the capacity, so their sum is below twice the capacity and
    // one subtraction brings it back into the ring.
    if (physical >= m_capacity)
        physical -= m_capacity;
    return m_chunks[std::size_t(physical / ChunkEntries)][physical % ChunkEntries];
}

TrendEntry &TrendBuffer::slot(qsizetype physical)
{
    std::unique_ptr<TrendEntry[]> &chunk = m_chunks[std::size_t(physical / ChunkEntries)];
    if (!chunk)
        chunk = std::make_unique<TrendEntry[]>(std::size_t(ChunkEntries));
    return chunk[physical % ChunkEntries];
}

qsizetype TrendBuffer::lowerBound(qint64 time) const
{
    qsizetype low = 0;
    qsizetype high = m_size;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (at(middle).time < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::optional<qsizetype> TrendBuffer::lastSampleIndex() const
{
    for (qsizetype i = m_size - 1; i >= 0; --i) {
        if (!at(i).isGap())
            return i;
    }
    return std::nullopt;
}

void TrendBuffer::push(TrendEntry entry)
{
    if (m_size > 0)
        entry.time = std::max(entry.time, last().time);
    if (m_size < m_capacity) {
        slot((m_start + m_size) % m_capacity) = entry;
        ++m_size;
    } else {
        // When the ring is full, the new entry takes the oldest slot and the start moves on one,
        // so the size stays at the capacity.
        slot(m_start) = entry;
        m_start = (m_start + 1) % m_capacity;
    }
}

void TrendBuffer::addSample(qint64 time, const wire::LiveSample &sample)
{
    TrendEntry entry;
    entry.time = time;
    entry.conductivityCompRaw = sample.conductivityCompRaw;
    entry.temperatureRaw = sample.temperatureRaw;
    entry.rangeIndex = sample.rangeIndex;
    entry.flags = quint8(quint8(sample.cellConstant) << 2);
    push(entry);
}

void TrendBuffer::addGap(qint64 time, TrendGap reason)
{
    if (reason == TrendGap::None || m_size == 0 || last().isGap())
        return;
    TrendEntry entry;
    entry.time = time;
    entry.flags = quint8(reason);
    push(entry);
}

void TrendBuffer::clear()
{
    // The chunks stay allocated, so memoryBytes does not shrink and filling the ring again reuses
    // them.
    m_start = 0;
    m_size = 0;
}

qint64 TrendBuffer::memoryBytes() const
{
    qint64 bytes = qint64(m_chunks.size() * sizeof(m_chunks[0]));
    for (const auto &chunk : m_chunks) {
        if (chunk)
            bytes += ChunkEntries * qint64(sizeof(TrendEntry));
    }
    return bytes;
}

} // namespace tavix::live
