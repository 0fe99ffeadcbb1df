#pragma once

// The UTC offsets a recording was written in. Every row of a recording
// carries its offset (summer time begins or ends within a long one), so its
// times can be shown as they were on the clock where it was recorded, not in
// the zone of the computer that shows it. Plain module: QtCore only.

#include <QList>
#include <QtGlobal>

namespace tavix::live {

struct ZoneOffset
{
    qint64 from = 0; // ms since 1970 UTC: the first row with this offset
    int seconds = 0; // east of UTC

    friend bool operator==(const ZoneOffset &, const ZoneOffset &) = default;
};

class ZoneOffsets
{
public:
    // Rows come in the order of the file; a row with the offset of the one
    // before adds nothing.
    void note(qint64 time, int seconds)
    {
        if (m_changes.isEmpty() || m_changes.last().seconds != seconds)
            m_changes.append({time, seconds});
    }

    // The offset of the row at or last before `time` (of the first row before
    // the first one); 0 without rows.
    int at(qint64 time) const
    {
        int seconds = m_changes.isEmpty() ? 0 : m_changes.first().seconds;
        for (const ZoneOffset &change : m_changes) {
            if (change.from > time)
                break;
            seconds = change.seconds;
        }
        return seconds;
    }

    bool isEmpty() const { return m_changes.isEmpty(); }
    // Each change in the order of the file; one entry when the zone never changed.
    const QList<ZoneOffset> &changes() const { return m_changes; }
    // The distinct offsets, in the order they first appear.
    QList<int> distinct() const
    {
        QList<int> seconds;
        for (const ZoneOffset &change : m_changes) {
            if (!seconds.contains(change.seconds))
                seconds.append(change.seconds);
        }
        return seconds;
    }

private:
    QList<ZoneOffset> m_changes;
};

} // namespace tavix::live
