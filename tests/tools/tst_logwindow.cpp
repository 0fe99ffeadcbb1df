/*
 * Checks TForm5, the log window: a LogView named MemoLog filling the form above a 50-pixel panel
 * with a Clear button. init gives each test a new, hidden form. Lines are fed through the form's
 * appendLine and read back through its lines() rather than from the memo's rows. Closing only
 * hides the window, and the log keeps its lines, capped at TForm5::MaxLines with the oldest
 * dropped first.
 */
#include "tools/Unit5.h"
#include "tools/logview.h"

#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

class TstLogWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void appendsWhileHidden();
    void clearEmptiesTheLog();
    void oldestLinesGoBeyondTheCap();
    void closeHidesAndKeepsLines();

private:
    // Found by object name on each call because init replaces the form.
    LogView *memo() const { return m_form->findChild<LogView *>(QStringLiteral("MemoLog")); }
    QStringList lines() const { return m_form->lines(); }

    std::unique_ptr<TForm5> m_form;
};

void TstLogWindow::init()
{
    // Not shown here; tests that need a visible window show it themselves, and appendsWhileHidden
    // relies on the form starting hidden.
    m_form = std::make_unique<TForm5>();
}

void TstLogWindow::cleanup()
{
    m_form.reset();
}

void TstLogWindow::layout()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Form5"));
    QCOMPARE(m_form->size(), QSize(320, 240));
    QVERIFY(m_form->isWindow());
    // NoEditTriggers keeps the memo's rows from being edited in place.
    QCOMPARE(memo()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(lines().isEmpty());
#ifdef Q_OS_WIN
    // Qt's offscreen platform on Windows names no fixed-pitch system font;
    // the windows platform does (see scripts/windows-installer-check).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
#endif
    QVERIFY(QFontInfo(memo()->font()).fixedPitch());

    // The memo fills everything above the 50-pixel panel at the bottom.
    auto *panel = m_form->findChild<QFrame *>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    QCOMPARE(panel->height(), 50);
    // The panel's last pixel row is the form's last row, height - 1, since geometry().bottom() is
    // inclusive.
    QCOMPARE(panel->geometry().bottom(), m_form->height() - 1);
    QCOMPARE(memo()->geometry().top(), 0);
    // The memo ends exactly where the panel begins, with no gap.
    QCOMPARE(memo()->geometry().bottom() + 1, panel->geometry().top());
    auto *clear = panel->findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("Clear"));
}

void TstLogWindow::appendsWhileHidden()
{
    // The window is created hidden and collects lines before anyone opens it.
    m_form->appendLine(QStringLiteral("UpdatePanel von: StartTimer"));
    m_form->appendLine(QStringLiteral("UpdatePanel von: Panel_LFPaint"));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(lines(), (QStringList{QStringLiteral("UpdatePanel von: StartTimer"),
                                   QStringLiteral("UpdatePanel von: Panel_LFPaint")}));
}

void TstLogWindow::clearEmptiesTheLog()
{
    m_form->show();
    m_form->appendLine(QStringLiteral("a"));
    m_form->appendLine(QStringLiteral("b"));
    // Button1 clears the log; the line appended afterwards starts a fresh list on its own.
    QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(lines().isEmpty());

    m_form->appendLine(QStringLiteral("c"));
    QCOMPARE(lines(), QStringList{QStringLiteral("c")});
}

void TstLogWindow::oldestLinesGoBeyondTheCap()
{
    const int total = TForm5::MaxLines + 5;
    for (int i = 0; i < total; ++i)
        m_form->appendLine(QStringLiteral("line %1").arg(i));
    QCOMPARE(lines().size(), TForm5::MaxLines);
    QCOMPARE(lines().first(), QStringLiteral("line 5"));
    QCOMPARE(lines().last(), QStringLiteral("line %1").arg(total - 1));
}

void TstLogWindow::closeHidesAndKeepsLines()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->appendLine(QStringLiteral("kept"));
    // close() returns true and only hides the form; its lines survive showing it again.
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    m_form->show();
    QCOMPARE(lines(), QStringList{QStringLiteral("kept")});
}

QTEST_MAIN(TstLogWindow)
#include "tst_logwindow.moc"
