/*
 * Keeps log lines in a vector used as a ring. The vector grows by push_back until it reaches the
 * capacity; after that, each append overwrites the oldest slot and advances m_start. m_end counts
 * every append, so running numbers go on across clear and capacity changes.
 */
#include "tools/loglines.h"

#include <algorithm>

namespace tavix::tools {

LogLines::LogLines(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1))
{
}

void LogLines::setCapacity(qsizetype capacity)
{
    capacity = std::max<qsizetype>(capacity, 1);
    if (capacity == m_capacity)
        return;
    // Shrinking keeps the newest lines. With five lines and a new capacity of 3, indexes 2 to 4
    // are kept and repacked from position 0.
    const qsizetype keep = std::min(m_size, capacity);
    std::vector<QString> kept;
    kept.reserve(std::size_t(keep));
    for (qsizetype i = m_size - keep; i < m_size; ++i)
        kept.push_back(at(i));
    m_ring = std::move(kept);
    m_capacity = capacity;
    m_start = 0;
    m_size = keep;
}

void LogLines::append(const QString &line)
{
    if (m_size < m_capacity) {
        // While the ring is still growing, the position equals the vector's size. For example,
        // start 0 and size 3 give position 3, so the line is added with push_back. After clear the
        // vector is empty again, so it grows again.
        const qsizetype position = (m_start + m_size) % m_capacity;
        if (position == qsizetype(m_ring.size()))
            m_ring.push_back(line);
        else
            m_ring[std::size_t(position)] = line;
        ++m_size;
    } else {
        // When the ring is full, the oldest slot is overwritten. With capacity 3 and start 1, slot
        // 1 is written and start becomes 2.
        m_ring[std::size_t(m_start)] = line;
        m_start = (m_start + 1) % m_capacity;
    }
    ++m_end;
}

void LogLines::clear()
{
    // The memory goes too: a cleared log may stay empty for a long time.
    std::vector<QString>().swap(m_ring);
    m_start = 0;
    m_size = 0;
}

const QString &LogLines::at(qsizetype index) const
{
    // There is no range check: index must lie between 0 and size() - 1.
    return m_ring[std::size_t((m_start + index) % m_capacity)];
}

QStringList LogLines::toStringList() const
{
    QStringList lines;
    lines.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i)
        lines.append(at(i));
    return lines;
}

} // namespace tavix::tools
