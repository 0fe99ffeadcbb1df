#pragma once

// The lines of a log view: the newest `capacity` lines in a ring, so that
// appending at the cap drops the oldest line without moving the others.
// Every line gets a running number; a view that shows some of the lines
// remembers the numbers it shows and asks for what came since.
// Plain module: QtCore only.

#include <QString>
#include <QStringList>

#include <vector>

namespace tavix::tools {

class LogLines
{
public:
    explicit LogLines(qsizetype capacity);

    qsizetype capacity() const { return m_capacity; }
    // Keeps the newest lines that fit. A capacity below 1 counts as 1.
    void setCapacity(qsizetype capacity);

    void append(const QString &line);
    // Empties the log; running numbers go on from where they were.
    void clear();

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // 0 is the oldest line kept.
    const QString &at(qsizetype index) const;

    // Running number of the oldest line kept, and the number the next line
    // gets; the lines kept are those from firstNumber() to endNumber() - 1.
    quint64 firstNumber() const { return m_end - quint64(m_size); }
    quint64 endNumber() const { return m_end; }
    // The line with running number `number` (firstNumber() <= number < endNumber()).
    const QString &byNumber(quint64 number) const { return at(qsizetype(number - firstNumber())); }

    QStringList toStringList() const;

private:
    std::vector<QString> m_ring; // grows up to the capacity, then wraps
    qsizetype m_capacity;
    qsizetype m_start = 0;       // ring position of the oldest line
    qsizetype m_size = 0;
    quint64 m_end = 0;
};

} // namespace tavix::tools
