/*
 * Checks LogLines, a capped list of text lines that keeps only the newest and numbers every
 * appended line from 0 upward. firstNumber is the number of the oldest kept line and endNumber is
 * one past the newest, so their difference is the kept count. at(i) indexes kept lines from the
 * oldest, and byNumber finds them by running number. clear and setCapacity drop lines without
 * resetting the count.
 */
#include "tools/loglines.h"

#include <QTest>

using tavix::tools::LogLines;

namespace {

// The strings "from" through "to" inclusive, matching the text each append gets in the tests.
QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines.append(QString::number(i));
    return lines;
}

} // namespace

class TstLogLines : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheNewestLines_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("appended");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("empty") << 3 << 0 << QStringList();
        QTest::newRow("below the cap") << 3 << 2 << numbered(0, 1);
        QTest::newRow("at the cap") << 3 << 3 << numbered(0, 2);
        QTest::newRow("one past") << 3 << 4 << numbered(1, 3);
        QTest::newRow("wrapped several times") << 3 << 11 << numbered(8, 10);
        QTest::newRow("capacity 1") << 1 << 5 << numbered(4, 4);
        // Capacity 0 still keeps the newest line, behaving like capacity 1.
        QTest::newRow("capacity 0 keeps one") << 0 << 5 << numbered(4, 4);
    }

    void keepsTheNewestLines()
    {
        QFETCH(int, capacity);
        QFETCH(int, appended);
        QFETCH(QStringList, kept);
        LogLines lines(capacity);
        for (int i = 0; i < appended; ++i)
            lines.append(QString::number(i));
        QCOMPARE(lines.toStringList(), kept);
        QCOMPARE(lines.endNumber(), quint64(appended));
        // For example, capacity 3 with 11 appends gives 11 - 3 = 8 as the first kept number.
        QCOMPARE(lines.firstNumber(), quint64(appended - kept.size()));
        for (int i = 0; i < kept.size(); ++i) {
            QCOMPARE(lines.at(i), kept[i]);
            // byNumber and at must agree for every kept line.
            QCOMPARE(lines.byNumber(lines.firstNumber() + quint64(i)), kept[i]);
        }
    }

    void clearKeepsCountingAndStartsAfresh()
    {
        LogLines lines(3);
        for (int i = 0; i < 5; ++i)
            lines.append(QString::number(i));
        // After clear the list is empty but numbering goes on: first and end both stay at 5.
        lines.clear();
        QVERIFY(lines.isEmpty());
        QCOMPARE(lines.firstNumber(), 5u);
        QCOMPARE(lines.endNumber(), 5u);
        for (int i = 5; i < 9; ++i)
            lines.append(QString::number(i));
        QCOMPARE(lines.toStringList(), numbered(6, 8));
        QCOMPARE(lines.firstNumber(), 6u);
    }

    void capacityChangeKeepsTheNewest_data()
    {
        QTest::addColumn<int>("appended");
        QTest::addColumn<int>("newCapacity");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("afterTwoMore");
        QTest::newRow("shrink a wrapped ring") << 7 << 2 << numbered(5, 6) << numbered(7, 8);
        QTest::newRow("grow a wrapped ring") << 7 << 6 << numbered(3, 6) << numbered(3, 8);
        QTest::newRow("grow a partly filled ring") << 2 << 6 << numbered(0, 1) << numbered(0, 3);
    }

    void capacityChangeKeepsTheNewest()
    {
        QFETCH(int, appended);
        QFETCH(int, newCapacity);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, afterTwoMore);
        LogLines lines(4);
        for (int i = 0; i < appended; ++i)
            lines.append(QString::number(i));
        lines.setCapacity(newCapacity);
        QCOMPARE(lines.toStringList(), kept);
        // Changing the capacity does not change the running count.
        QCOMPARE(lines.endNumber(), quint64(appended));
        lines.append(QString::number(appended));
        lines.append(QString::number(appended + 1));
        QCOMPARE(lines.toStringList(), afterTwoMore);
    }
};

// No widgets are used, so no QApplication is created.
QTEST_APPLESS_MAIN(TstLogLines)
#include "tst_loglines.moc"
