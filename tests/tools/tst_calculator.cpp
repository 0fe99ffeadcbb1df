/*
 * Drives the resistance keypad form TForm4 through its buttons and keyboard, then checks the
 * digits shown in Edit1 and the conductance text shown in Label1. init builds and shows a fresh
 * form for each test function, and cleanup destroys it. No entry carries over between tests; only
 * closeAndShowAgainKeepsContents hides and reshows the same form. Buttons are found by object
 * name, and each data row of keys lists the names to click in order with the entry and result
 * expected afterwards.
 */
#include "tools/Unit4.h"
#include "tools/resistance.h"
#include "testing/accessibility.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

class TstCalculator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startState();
    void keys_data();
    void keys();
    void keyboardDigitsAndEscape();
    void closeAndShowAgainKeepsContents();
    void entryHasNoLengthLimit();

private:
    QPushButton *button(const char *name) const;
    // Both helpers look the widget up by object name on every call instead of caching it, because
    // init replaces the form before each test.
    QString entry() const { return m_form->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(); }
    QString result() const { return m_form->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }

    std::unique_ptr<TForm4> m_form;
};

void TstCalculator::initTestCase()
{
    // The decimal comma must not come from the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstCalculator::init()
{
    // A new form per test function, so no earlier entry or result leaks into the next data row.
    m_form = std::make_unique<TForm4>();
    m_form->show();
    // Waiting for exposure makes sure the mouse and key clicks below reach a mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstCalculator::cleanup()
{
    m_form.reset();
}

QPushButton *TstCalculator::button(const char *name) const
{
    // Ends the whole run with qFatal instead of returning null, so a renamed button gives a clear
    // message rather than a crash inside QTest::mouseClick.
    auto *key = m_form->findChild<QPushButton *>(QString::fromLatin1(name));
    if (!key)
        qFatal("no button %s", name);
    return key;
}

void TstCalculator::startState()
{
    // The result label starts out showing its own object name as text, and the "Ohm first" row
    // shows it stays so until a digit is entered.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Rechner"));
    QCOMPARE(result(), QStringLiteral("Label1"));
    auto *edit = m_form->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    // The entry field is disabled, so digits arrive only through the buttons or keys they pass on;
    // entryHasNoLengthLimit has to set its text directly for that reason.
    QVERIFY(!edit->isEnabled());
    QVERIFY(edit->text().isEmpty());
    const auto keys = m_form->findChildren<QPushButton *>();
    // Fifteen buttons in all: Button1 to Button10 are the digits 1 to 9 and 0 (see the "every
    // digit key" row), and Button11 to Button15 have the effects the rows below pin down.
    QCOMPARE(keys.size(), 15);
    // Every button needs an accessible name; the object name is printed on failure.
    for (const QPushButton *key : keys)
        QVERIFY2(!key->accessibleName().isEmpty(), qPrintable(key->objectName()));
}

void TstCalculator::keys_data()
{
    QTest::addColumn<QStringList>("presses"); // object names, clicked in order
    QTest::addColumn<QString>("expectedEntry");
    QTest::addColumn<QString>("expectedResult");

    // 47 ohms gives 1/47 S = 0.0212765957446809 S, shown as 21,2765957446809 mS with a decimal
    // comma.
    const QString r47 = QStringLiteral("21,2765957446809 mS");
    QTest::newRow("4 7") << QStringList{"Button4", "Button7"} << "47" << r47;
    // Button12 appends three zeros (47 becomes 47000) but leaves the result at the value for 47;
    // only the next digit recomputes.
    QTest::newRow("Killo does not recompute")
        << QStringList{"Button4", "Button7", "Button12"} << "47000" << r47;
    // 470000 ohms gives 1/470000 S = 2,12765957446809 µS.
    QTest::newRow("next digit recomputes")
        << QStringList{"Button4", "Button7", "Button12", "Button10"} << "470000"
        << QStringLiteral("2,12765957446809 µS");
    // Button13 appends six zeros, so 1 becomes 1000000, and the 0 key then makes 10000000 ohms, or
    // 100 nS.
    QTest::newRow("Mega then 0")
        << QStringList{"Button1", "Button13", "Button10"} << "10000000" << QStringLiteral("100 nS");
    QTest::newRow("every digit key")
        << QStringList{"Button1", "Button2", "Button3", "Button4", "Button5",
                       "Button6", "Button7", "Button8", "Button9", "Button10"}
        << "1234567890" << QStringLiteral("0,810000007371 nS");
    // Button15 empties the entry but leaves the last result on the label.
    QTest::newRow("C keeps the result") << QStringList{"Button4", "Button7", "Button15"} << "" << r47;
    // After clearing, Button12 on an empty entry gives 000 and the 5 key makes 0005, which is read
    // as 5 ohms: 1/5 S = 200 mS.
    QTest::newRow("leading zeros stay")
        << QStringList{"Button4", "Button15", "Button12", "Button5"} << "0005" << QStringLiteral("200 mS");
    QTest::newRow("Ohm changes nothing")
        << QStringList{"Button4", "Button7", "Button11"} << "47" << r47;
    // With nothing entered, Button11 does not touch the label.
    QTest::newRow("Ohm first") << QStringList{"Button11"} << "" << QStringLiteral("Label1");
    QTest::newRow("zero entry")
        << QStringList{"Button10"} << "0" << QStringLiteral("0 Ohm: kein endlicher Leitwert");
}

void TstCalculator::keys()
{
    QFETCH(QStringList, presses);
    QFETCH(QString, expectedEntry);
    QFETCH(QString, expectedResult);

    // Names go back to Latin-1 because button() takes a C string.
    for (const QString &name : presses)
        QTest::mouseClick(button(name.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(entry(), expectedEntry);
    QCOMPARE(result(), expectedResult);
    // A screen reader hears the result, not a fixed name.
    QVERIFY(readsAloud(m_form->findChild<QLabel *>(QStringLiteral("Label1")), expectedResult));
}

void TstCalculator::keyboardDigitsAndEscape()
{
    // Keys reach the focused button first; it must pass digits on.
    QPushButton *focused = button("Button14");
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_4);
    // A digit from the number block carries KeypadModifier and must still count as the digit 7.
    QTest::keyClick(focused, Qt::Key_7, Qt::KeypadModifier); // number block
    QCOMPARE(entry(), QStringLiteral("47"));
    QCOMPARE(result(), QStringLiteral("21,2765957446809 mS"));

    // A letter and a Ctrl-modified digit are both ignored, so the entry stays 47.
    QTest::keyClick(focused, Qt::Key_A);
    QTest::keyClick(focused, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(entry(), QStringLiteral("47"));

    // Escape hides the form without clearing the entry, the same as clicking Button14 below.
    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(entry(), QStringLiteral("47"));
}

void TstCalculator::closeAndShowAgainKeepsContents()
{
    for (const char *name : {"Button4", "Button7", "Button12"})
        QTest::mouseClick(button(name), Qt::LeftButton);
    // Button14 hides the form; the form object lives on, so its fields keep their text.
    QTest::mouseClick(button("Button14"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(entry(), QStringLiteral("47000"));
    QCOMPARE(result(), QStringLiteral("21,2765957446809 mS"));

    // And it keeps working where it stopped.
    QTest::mouseClick(button("Button10"), Qt::LeftButton);
    // The next digit continues the kept entry, 47000 becoming 470000, and the result is recomputed
    // from it.
    QCOMPARE(entry(), QStringLiteral("470000"));
    QCOMPARE(result(), QStringLiteral("2,12765957446809 µS"));
}

void TstCalculator::entryHasNoLengthLimit()
{
    // A text field cuts its text at 32767 characters unless told otherwise.
    // Start from an entry that is already that long instead of keying it.
    auto *edit = m_form->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    // A 1 followed by 40000 zeros, already past the 32767-character limit.
    const QString longEntry = QLatin1Char('1') + QString(40000, QLatin1Char('0'));
    edit->setText(longEntry);
    // Button12 adds 000 and the 5 key adds 5, so the entry must grow by 0005 with nothing cut off.
    QTest::mouseClick(button("Button12"), Qt::LeftButton);
    QTest::mouseClick(button("Button5"), Qt::LeftButton);
    QCOMPARE(entry(), longEntry + QStringLiteral("0005"));
    QCOMPARE(result(), QStringLiteral("0 nS")); // beyond a double: infinite ohms
}

QTEST_MAIN(TstCalculator)
#include "tst_calculator.moc"
