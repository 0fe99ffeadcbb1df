// The log list behind the protocol log and the log window: lines shown in
// batches and only while visible, trimmed at the cap, nothing elided, rows
// selectable and copyable.

#include "tools/logview.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Texts "line from" to "line to" inclusive.
QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines;
}

// Reads the rows from the view's model, which can lag behind lines() while updates are batched or
// the view is hidden.
QStringList rows(const LogView &view)
{
    QStringList shown;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        shown.append(view.model()->index(row, 0).data().toString());
    return shown;
}

// A fixed size gives the view a definite viewport for scroll bars and row rectangles; then it
// waits until the view is on screen.
void showAndWait(LogView &view)
{
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

} // namespace

class TstLogView : public QObject
{
    Q_OBJECT

private slots:
    void hiddenListLearnsOfLinesOnlyWhenShown()
    {
        LogView view;
        // Spies on both signals a model can use to announce rows, to prove the hidden view emits
        // neither.
        QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
        view.appendLines(numbered(0, 2));
        view.appendLine(QStringLiteral("line 3"));
        QCOMPARE(view.lines(), numbered(0, 3));
        // Waiting twice the batch delay shows that no timer moves lines into the model while the
        // view is hidden.
        QTest::qWait(2 * LogView::ShowDelayMs);
        QCOMPARE(view.model()->rowCount(), 0);
        QVERIFY(inserted.isEmpty() && reset.isEmpty());

        // Shown: everything at once, without waiting for the batch.
        view.show();
        // No QTRY here: show() itself must fill the model.
        QCOMPARE(rows(view), numbered(0, 3));
    }

    void batchPendingAtHideWaitsForTheNextShow()
    {
        LogView view;
        showAndWait(view);
        // Appended while visible, so a batch is pending; hiding before it fires must keep the
        // model empty even after three delays.
        view.appendLine(QStringLiteral("line 0"));
        view.hide();
        QTest::qWait(3 * LogView::ShowDelayMs);
        QCOMPARE(view.model()->rowCount(), 0);
        view.show();
        QCOMPARE(rows(view), numbered(0, 0));
    }

    void visibleListShowsNewLinesAsOneBatch()
    {
        LogView view;
        showAndWait(view);
        view.appendLine(QStringLiteral("first"));
        // QTRY waits for the batch timer to move the line into the model.
        QTRY_COMPARE(rows(view), QStringList{QStringLiteral("first")});

        QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
        view.appendLines(numbered(0, 99));
        // Checked right after appending, before the event loop runs, so the model still holds only
        // the first row.
        QCOMPARE(view.model()->rowCount(), 1); // not yet: lines are collected
        QTRY_COMPARE(view.model()->rowCount(), 101);
        // All 100 lines arrive in a single rowsInserted signal.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(rows(view), QStringList{QStringLiteral("first")} + numbered(0, 99));
    }

    void capDropsTheOldestAsOneBlock_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible") << true;
        QTest::newRow("hidden, then shown") << false;
    }

    void capDropsTheOldestAsOneBlock()
    {
        QFETCH(bool, visible);
        LogView view;
        view.setMaximumLineCount(5);
        showAndWait(view);
        view.appendLines(numbered(0, 3));
        QTRY_COMPARE(rows(view), numbered(0, 3));
        if (!visible)
            view.hide();

        QSignalSpy removed(view.model(), &QAbstractItemModel::rowsRemoved);
        view.appendLines(numbered(4, 6));
        // The log itself is trimmed at once, whether the view is visible or not.
        QCOMPARE(view.lines(), numbered(2, 6));
        if (visible) {
            QTRY_COMPARE(rows(view), numbered(2, 6));
        } else {
            QCOMPARE(rows(view), numbered(0, 3)); // hidden: untouched
            view.show();
            QCOMPARE(rows(view), numbered(2, 6));
        }
        // Either way the model drops both rows in one rowsRemoved, with first row 0 and last row 1
        // as signal arguments 1 and 2.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 1);
    }

    void hiddenListLetsGoOfLinesTheLogDropped()
    {
        LogView view;
        view.setMaximumLineCount(4);
        showAndWait(view);
        view.appendLines(numbered(0, 3));
        QTRY_COMPARE(view.model()->rowCount(), 4);
        view.hide();
        view.appendLines(numbered(4, 6));
        QCOMPARE(view.model()->rowCount(), 4); // line 3 is still in the log
        view.appendLine(QStringLiteral("line 7"));
        QCOMPARE(view.model()->rowCount(), 0);
        view.show();
        QCOMPARE(rows(view), numbered(4, 7));
    }

    void clearEmptiesTheListAtOnce()
    {
        LogView view;
        showAndWait(view);
        view.appendLines(numbered(0, 4));
        QTRY_COMPARE(view.model()->rowCount(), 5);
        // clear empties both the log and the model at once, with no batch delay.
        view.clear();
        QVERIFY(view.lines().isEmpty());
        QCOMPARE(view.model()->rowCount(), 0);
        view.appendLine(QStringLiteral("again"));
        // Lines added later still go through the normal batch.
        QTRY_COMPARE(rows(view), QStringList{QStringLiteral("again")});
    }

    void longLinesAreNeitherElidedNorWrapped()
    {
        LogView view;
        showAndWait(view);
        // A short first line: every row must still be as wide as the longest.
        const QString longLine = QStringLiteral("HEXS:") + QString(128, QLatin1Char('A'));
        // "Config:" is 7 characters, while the HEXS line is 5 + 128 = 133.
        view.appendLines({QStringLiteral("Config:"), longLine, QStringLiteral(" 42 31")});
        QTRY_COMPARE(view.model()->rowCount(), 3);
        // The width of the longest line in the view's font; every row's rectangle must be at least
        // this wide.
        const int textWidth = view.fontMetrics().horizontalAdvance(longLine);
        for (int row = 0; row < 3; ++row) {
            const QRect rect = view.visualRect(view.model()->index(row, 0));
            QVERIFY2(rect.width() >= textWidth, qPrintable(QString::number(rect.width())));
            // All rows share one height, so no row is wrapped onto extra lines.
            QCOMPARE(rect.height(), view.visualRect(view.model()->index(0, 0)).height());
        }
        // Rows follow each other with no gap between them.
        QCOMPARE(view.visualRect(view.model()->index(1, 0)).top(), view.visualRect(view.model()->index(0, 0)).bottom() + 1);
        // A maximum above 0 means the long line scrolls sideways instead of being cut.
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        QCOMPARE(view.textElideMode(), Qt::ElideNone);
        QVERIFY(!view.wordWrap());
    }

    void followsTheNewestLineUnlessScrolledUp()
    {
        LogView view;
        showAndWait(view);
        view.appendLines(numbered(0, 199));
        QTRY_COMPARE(view.model()->rowCount(), 200);
        QScrollBar *bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // After the batch, a view that was at the bottom follows the newest line.
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolling up to 3 stops the following, so the next batch must leave the position there.
        bar->setValue(3);
        view.appendLines(numbered(200, 209));
        QTRY_COMPARE(view.model()->rowCount(), 210);
        QCOMPARE(bar->value(), 3);
    }

    void copiesTheSelectedLinesInOrder()
    {
        LogView view;
        showAndWait(view);
        view.appendLines({QStringLiteral(" 42 31 57      : B1W"), QStringLiteral("b"), QStringLiteral("c"),
                          QStringLiteral("d")});
        QTRY_COMPARE(view.model()->rowCount(), 4);
        QApplication::clipboard()->clear();

        // Click the fourth row, then control-click the first.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(3, 0)).center());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view.visualRect(view.model()->index(0, 0)).center());
        // Copy joins the selected rows in row order, not click order, with newlines between them
        // and none at the end.
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" 42 31 57      : B1W\nd"));

        // Select All covers every row, and selectedText joins them the same way.
        QTest::keySequence(&view, QKeySequence::SelectAll);
        QCOMPARE(view.selectedText(), QStringLiteral(" 42 31 57      : B1W\nb\nc\nd"));
    }

    void contextMenuCopies()
    {
        LogView view;
        showAndWait(view);
        view.appendLines({QStringLiteral("eins"), QStringLiteral("zwei")});
        QTRY_COMPARE(view.model()->rowCount(), 2);
        view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
        QApplication::clipboard()->clear();

        QStringList texts;
        // The zero-delay timer runs when events are next processed, expected while the menu is
        // open. It records each action's text, marks disabled ones with " (aus)", triggers the
        // first action and closes the menu. If no popup is active, nothing is recorded and the
        // comparison below fails.
        QTimer::singleShot(0, [&texts] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                texts.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (aus)")));
            menu->actions().first()->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &event);
        // With a row selected both entries are enabled; the triggered "Kopieren" copied only the
        // selected row 1.
        QCOMPARE(texts, (QStringList{QStringLiteral("Kopieren"), QStringLiteral("Alles markieren")}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("zwei"));
    }
};

QTEST_MAIN(TstLogView)
#include "tst_logview.moc"
