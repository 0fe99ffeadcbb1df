// The main window's shell and settings pages, driven as a user would.

#include "windowfixture.h"

#include "app/servicelevel.h"
#include "device/wireformat.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using tavix::CellConstantChoice;

namespace {

// The log window's lines, where each UpdatePanel call leaves a trace.
QStringList logWindowLines(const WindowFixture &f)
{
    return f.windows->form5()->lines();
}

// Typing a value into a numeric edit and confirming it with Enter.
void typeValue(QDoubleSpinBox *edit, const QString &text)
{
    edit->setFocus();
    // Selects the old text so the typed characters replace it rather than being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Lines the log window gained since it had `before` lines, without those
// of the event loop (repaints of the scale panels, the start timer).
QStringList newLogLines(const WindowFixture &f, qsizetype before)
{
    // A before beyond the current size yields an empty list.
    QStringList lines = logWindowLines(f).mid(before);
    lines.removeIf([](const QString &line) {
        return line.endsWith(QLatin1String("Paint")) || line.endsWith(QLatin1String(": StartTimer"));
    });
    return lines;
}

// Builds the expected trace lines; for example traces({"a", "b"}) gives "UpdatePanel von: a" and
// "UpdatePanel von: b".
QStringList traces(const QStringList &callers)
{
    QStringList lines;
    for (const QString &caller : callers)
        lines << QStringLiteral("UpdatePanel von: ") + caller;
    return lines;
}

// Turns the mouse wheel over a control by whole notches (negative: towards
// the user), delivered to the window as the window system delivers it, so
// Qt's own rules for wheel focus and passing the wheel on apply.
void turnWheel(QWidget *over, int notches)
{
    // Positions are given relative to the top-level window, because the event goes to its window
    // handle rather than to the control.
    QWidget *top = over->window();
    const QPoint centre = over->rect().center();
    // One event for each notch; 120 is one notch of angle delta in Qt, and the sign picks the
    // direction.
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(over->mapTo(top, QPointF(centre)), over->mapToGlobal(QPointF(centre)), QPoint(),
                          QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // notify() keeps the event spontaneous, where sendEvent() would not.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Sent to the QWindow, so Qt routes it to the widget under the point as it would with a
        // real wheel.
        QCoreApplication::instance()->notify(top->windowHandle(), &wheel);
    }
}

// What a selector or numeric edit shows.
QString shownValue(QWidget *control)
{
    // Callers pass only selectors or numeric edits; anything else is taken as a spin box.
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->currentText();
    return qobject_cast<QAbstractSpinBox *>(control)->text();
}

// The page of the upper page control that holds a control.
QWidget *pageOf(const Ui::TForm1 *ui, QWidget *control)
{
    // Returns nullptr when the control is on none of the pages.
    for (int i = 0; i < ui->PageControl1->count(); ++i) {
        if (ui->PageControl1->widget(i)->isAncestorOf(control))
            return ui->PageControl1->widget(i);
    }
    return nullptr;
}

// Returns whether the window really became active, so a test can fail early instead of sending
// keys or focus to an inactive window.
[[nodiscard]] bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Called after setup steps that may have stopped polling, so the step under test starts with
// polling on.
void switchPollingOn(TForm1 *form)
{
    form->setLivePolling(true);
}

// The tick picture of "Messen" is really there, not just a name of one.
bool hasTick(const QToolButton *button)
{
    // A null pixmap means the icon has no image behind it.
    return !button->icon().pixmap(16, 16).isNull();
}

// Gives "on" or "off" for enabled, followed by " red" or " blue" when the text colour of the
// matching palette group is exactly that colour; a disabled button drawn blue gives "off blue".
QString buttonLook(QRadioButton *button)
{
    const QColor text = button->palette().color(button->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                QPalette::WindowText);
    QString look = button->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
    if (text == QColor(Qt::red))
        look += QStringLiteral(" red");
    else if (text == QColor(Qt::blue))
        look += QStringLiteral(" blue");
    return look;
}

} // namespace

// Each test builds its own WindowFixture, so no state passes from one test to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheStartConfiguration()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();

        QCOMPARE(form->windowTitle(), QStringLiteral("Tavix-2x Analog 1.0.0.8"));
        QCOMPARE(ui->VersionLabel->text(), QStringLiteral("Version: 1.0.0.8"));
        // A fixed client size for the window, independent of the platform.
        QCOMPARE(form->clientAreaSize(), QSize(597, 722));
        QCOMPARE(form->serviceLevel(), 0);
        QCOMPARE(form->languageIndex(), 0);

        const QTabWidget *pages = ui->PageControl1;
        QStringList visibleTabs;
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i))
                visibleTabs << pages->tabText(i);
        }
        // Lists only visible tabs; hidden pages such as TabSheet4 and TabSheet8 do not appear.
        QCOMPARE(visibleTabs, (QStringList{"Einstellungen", "LEDs", "Analog", "Live"}));
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(!ui->PageControl2->isTabVisible(2));

        // Twenty ranges; other tests use index 0 as "200mS", 5 as the start range "5.000µS" and 19
        // as "100nS".
        QCOMPARE(ui->CB_Messbereich->count(), 20);
        QCOMPARE(ui->CB_Messbereich->currentText(), QStringLiteral("5.000µS"));
        QVERIFY(!ui->CB_Messbereich->isEditable());
        QVERIFY(ui->RB_ZK_1->isChecked());
        QVERIFY(ui->RB_TK_NAT->isChecked());
        QVERIFY(ui->RB_RT_25->isChecked());
        QVERIFY(ui->RB_LF->isChecked());
        QCOMPARE(ui->SE_TK_LIN->value(), 3.0);
        QCOMPARE(ui->FSE_ZK->text(), QStringLiteral("0,0"));
        QCOMPARE(ui->CB_analog1_quelle->currentText(), QStringLiteral("LF"));
        QCOMPARE(ui->CB_analog2_quelle->currentText(), QStringLiteral("Temperatur"));
        QCOMPARE(ui->LabelAnalog1Scale->text(), QStringLiteral("0 bis 5.000µS"));
        QCOMPARE(ui->LabelAnalog2Scale->text(), QStringLiteral("0 bis 100°C"));

        // Row 5 limits, no decimals.
        QCOMPARE(ui->FloatSpinEdit_r_min->maximum(), 4990.0);
        // The red from-edit stops 10 below the range end of 5000, while the green from-edit may
        // reach 5000 itself.
        QCOMPARE(ui->FloatSpinEdit_r_max->minimum(), 10.0);
        QCOMPARE(ui->FloatSpinEdit_g_min->maximum(), 5000.0);
        QCOMPARE(ui->FloatSpinEdit_g_max->minimum(), 10.0);
        QCOMPARE(ui->FloatSpinEdit_r_min->decimals(), 0);
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 2000.0);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 5000.0);
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 3000.0);

        // At start polling is on, its timer runs and the tick is shown; later tests check that all
        // three change together.
        QVERIFY(form->livePolling());
        QVERIFY(form->pollingTimer().isActive());
        QVERIFY(hasTick(ui->SB_Autoget));
        // No file yet, so the plain save menu entry stays disabled.
        QVERIFY(form->currentFileName().isEmpty());
        QVERIFY(!ui->Speichern1->isEnabled());
        QVERIFY(ui->BtnReportEdit->isHidden());
        QVERIFY(ui->BtnRechner->isHidden());
        QVERIFY(ui->BtnLog->isHidden());
        QVERIFY(ui->Memo3->isHidden());
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), QStringLiteral("USB Getrennt"));
    }

    void refreshTraceReachesTheLogWindowFromTheStartTimerOn()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        QVERIFY(form->startRefreshTimer().isActive());
        QVERIFY(logWindowLines(f).isEmpty()); // "FormCreate" ran before the log window existed
        // Waits up to three seconds for the start timer to fire once and stop; its trace is then
        // the only log line.
        QTRY_VERIFY_WITH_TIMEOUT(!form->startRefreshTimer().isActive(), 3000);
        QCOMPARE(logWindowLines(f), QStringList{QStringLiteral("UpdatePanel von: StartTimer")});

        // Each handler logs its own name as the caller; the analog 2 signal selector logs as
        // CB_Analog12OutChange.
        choose(f.ui()->CB_Messbereich, 0);
        QCOMPARE(logWindowLines(f).last(), QStringLiteral("UpdatePanel von: CB_MessbereichChange"));
        choose(f.ui()->CB_Analog2Out, 1);
        QCOMPARE(logWindowLines(f).last(), QStringLiteral("UpdatePanel von: CB_Analog12OutChange"));
    }

    void applyRangeThroughTheSelector_data()
    {
        QTest::addColumn<CellConstantChoice>("before");
        QTest::addColumn<int>("range");
        QTest::addColumn<CellConstantChoice>("after");
        QTest::addColumn<QStringList>("looks");

        // Indices into buttons follow CellConstantChoice: 0 is ZK 1, 1 is ZK 01, 2 is ZK 001.
        // Looks are listed in that order.
        QTest::newRow("200mS from ZK 001") << CellConstantChoice::ZK001 << 0 << CellConstantChoice::ZK1
                                           << QStringList{"on", "off", "off"};
        // Range 11 disables ZK 1 and draws it blue, so the choice moves to ZK 001 while ZK 01
        // stays enabled but red.
        QTest::newRow("50µS from ZK 1") << CellConstantChoice::ZK1 << 11 << CellConstantChoice::ZK001
                                        << QStringList{"off blue", "on red", "on"};
        QTest::newRow("100µS keeps ZK 01") << CellConstantChoice::ZK01 << 10 << CellConstantChoice::ZK01
                                           << QStringList{"on red", "on", "on"};
        QTest::newRow("1.000µS keeps ZK 01") << CellConstantChoice::ZK01 << 7 << CellConstantChoice::ZK01
                                             << QStringList{"on", "on red", "off"};
        QTest::newRow("1.000µS from ZK 001") << CellConstantChoice::ZK001 << 7 << CellConstantChoice::ZK1
                                             << QStringList{"on", "on red", "off"};
        QTest::newRow("5.000nS from ZK 1") << CellConstantChoice::ZK1 << 14 << CellConstantChoice::ZK001
                                           << QStringList{"off blue", "off blue", "on"};
    }

    void applyRangeThroughTheSelector()
    {
        QFETCH(CellConstantChoice, before);
        QFETCH(int, range);
        QFETCH(CellConstantChoice, after);
        QFETCH(QStringList, looks);

        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QRadioButton *buttons[3] = {ui->RB_ZK_1, ui->RB_ZK_01, ui->RB_ZK_001};
        choose(ui->CB_Messbereich, 10); // all three buttons enabled
        // The starting choice is made under range 10, where all three are enabled, before the
        // range under test is chosen.
        buttons[static_cast<int>(before)]->setChecked(true);
        choose(ui->CB_Messbereich, range);

        QVERIFY(buttons[static_cast<int>(after)]->isChecked());
        QCOMPARE((QStringList{buttonLook(buttons[0]), buttonLook(buttons[1]), buttonLook(buttons[2])}), looks);
        // The stored settings follow the button the range moved to, and the range change itself
        // stops polling.
        QCOMPARE(form->settings().read().cellConstant, after);
        QVERIFY(!form->livePolling());
    }

    void colorsReturnToDefaultBeforeTheNextRow()
    {
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        // Range 11 colours the buttons; range 5 must then leave every button in its plain look.
        choose(ui->CB_Messbereich, 11);
        choose(ui->CB_Messbereich, 5);
        QVERIFY(ui->RB_ZK_1->isChecked());
        QCOMPARE(buttonLook(ui->RB_ZK_1), QStringLiteral("on"));
        QCOMPARE(buttonLook(ui->RB_ZK_01), QStringLiteral("off"));
        QCOMPARE(buttonLook(ui->RB_ZK_001), QStringLiteral("off"));
    }

    void ledLimitsFollowTheRange_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("redFromMax");
        QTest::addColumn<double>("toMin");
        QTest::addColumn<double>("greenFromMax");
        // The red from-edit's maximum is the range end minus toMin: 200 − 1 = 199, 10 − 0.1 = 9.9,
        // 100 − 10 = 90. The green from-edit reaches the range end.
        QTest::newRow("200mS") << 0 << 1 << 199.0 << 1.0 << 200.0;
        QTest::newRow("10mS") << 4 << 2 << 9.9 << 0.1 << 10.0;
        QTest::newRow("100nS") << 19 << 0 << 90.0 << 10.0 << 100.0;
    }

    void ledLimitsFollowTheRange()
    {
        QFETCH(int, range);
        QFETCH(int, decimals);
        QFETCH(double, redFromMax);
        QFETCH(double, toMin);
        QFETCH(double, greenFromMax);
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        choose(ui->CB_Messbereich, range);
        for (QDoubleSpinBox *edit : {ui->FloatSpinEdit_r_min, ui->FloatSpinEdit_r_max, ui->FloatSpinEdit_g_min,
                                     ui->FloatSpinEdit_g_max})
            QCOMPARE(edit->decimals(), decimals);
        QCOMPARE(ui->FloatSpinEdit_r_min->maximum(), redFromMax);
        QCOMPARE(ui->FloatSpinEdit_r_max->minimum(), toMin);
        QCOMPARE(ui->FloatSpinEdit_g_max->minimum(), toMin);
        QCOMPARE(ui->FloatSpinEdit_g_min->maximum(), greenFromMax);
        QCOMPARE(ui->FloatSpinEdit_r_min->minimum(), 0.0);
    }

    void switchingTo200mSClampsTheRedRange()
    {
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        choose(ui->CB_Messbereich, 0);
        // The start values of 2000 and 5000 do not fit the 200mS range, so "von" is clamped to its
        // maximum of 199 and "bis" to 200.
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 199.0);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 200.0);
        QCOMPARE(ui->FloatSpinEdit_r_min->text(), QStringLiteral("199,0"));
    }

    // Values with a decimal that a range without decimals takes round to the
    // nearest whole number, ties to the even one.
    void rangeWithoutDecimalsRoundsTiesToEven()
    {
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        choose(ui->CB_Messbereich, 8); // "500µS", one decimal
        ui->FloatSpinEdit_r_min->setValue(100.5);
        ui->FloatSpinEdit_r_max->setValue(301.5);
        ui->FloatSpinEdit_g_min->setValue(2.5);
        ui->FloatSpinEdit_g_max->setValue(400.5);
        choose(ui->CB_Messbereich, 7); // "1.000µS", none
        // Ties go to the even neighbour: 100.5 → 100, 301.5 → 302, 2.5 → 2, 400.5 → 400.
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 100.0);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 302.0);
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), 2.0);
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 400.0);
        QCOMPARE(ui->FloatSpinEdit_g_min->text(), QStringLiteral("2"));
    }

    void greenRuleCascade()
    {
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        ui->FloatSpinEdit_g_min->setValue(2998);
        // Raising green "von" to 2998 pushes "bis" from 3000 up to 2998 + 10 = 3008.
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 3008.0);
        ui->FloatSpinEdit_g_max->setValue(100);
        // Lowering green "bis" to 100 pulls "von" down to 100 − 10 = 90.
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), 90.0);
        // Rule A asks for 5010, the edit clamps to 5000, and rule B answers.
        ui->FloatSpinEdit_g_min->setValue(5000);
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 5000.0);
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), 4990.0);
    }

    void redRuleCascade()
    {
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        ui->FloatSpinEdit_r_max->setValue(1000);
        // Red "bis" of 1000 is below "von" 2000 + 10, so "von" drops to 1000 − 10 = 990.
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 990.0);
    }

    void exactlyTwoStepsApartChangesNothingElse_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("fromBefore");
        QTest::addColumn<double>("from"); // to - 2 steps
        // "from" is "to" minus two steps: 1000 − 2·5 = 990, 150.5 − 2·0.5 = 149.5, 0.3 − 2·0.05 =
        // 0.2.
        QTest::newRow("5.000µS, steps of 5") << 5 << 1000.0 << 500.0 << 990.0;
        QTest::newRow("200mS, half steps") << 0 << 150.5 << 100.0 << 149.5;
        QTest::newRow("50µS, steps of 0,05") << 11 << 0.3 << 0.1 << 0.2;
    }

    void exactlyTwoStepsApartChangesNothingElse()
    {
        QFETCH(int, range);
        QFETCH(double, to);
        QFETCH(double, fromBefore);
        QFETCH(double, from);
        WindowFixture f;
        f.start();
        Ui::TForm1 *ui = f.ui();
        choose(ui->CB_Messbereich, range);
        // "von" is set before "bis"; both values are far enough apart that no rule moves the other
        // edit.
        ui->FloatSpinEdit_r_min->setValue(fromBefore);
        ui->FloatSpinEdit_r_max->setValue(to);
        ui->FloatSpinEdit_g_min->setValue(fromBefore);
        ui->FloatSpinEdit_g_max->setValue(to);
        // Confirms the setup moved neither "von" edit, so the lines counted below come only from
        // the step under test.
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), fromBefore);
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), fromBefore);
        const qsizetype before = logWindowLines(f).size();

        // "von" really changes, so its handler and rule run; "bis" stays.
        ui->FloatSpinEdit_r_min->setValue(from);
        ui->FloatSpinEdit_g_min->setValue(from);
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), from);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), to);
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), from);
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), to);
        // The red from-edit logs under its Change handler, the green one under its Exit handler.
        // Neither "bis" edit logs, because neither moved.
        QCOMPARE(newLogLines(f, before), traces({"edit_r_minChange", "edit_g_minExit"}));
    }

    void typedValuesClampAndConfirmOnEnter()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        Ui::TForm1 *ui = f.ui();
        // Shows the LED page so its edits can take keyboard focus.
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);

        // 4995 is above the maximum 4990 of "rot von": it is clamped, and
        // "bis" stays because 5000 is not below 4990 + 10.
        typeValue(ui->FloatSpinEdit_r_min, QStringLiteral("4995"));
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 4990.0);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 5000.0);

        // Half-typed numbers do not move the other edit: 1000 into "bis"
        // passes 1, 10 and 100 on the way.
        typeValue(ui->FloatSpinEdit_r_max, QStringLiteral("1000"));
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 1000.0);
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 990.0);

        // Half steps in "200mS", with a decimal comma on an English system.
        choose(ui->CB_Messbereich, 0);
        ui->FloatSpinEdit_g_max->setValue(150.5);
        typeValue(ui->FloatSpinEdit_g_min, QStringLiteral("150"));
        // In 200mS with half steps, 150.5 is below 150 + 1, so green "bis" rises to 151.0.
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 151.0);
        QCOMPARE(ui->FloatSpinEdit_g_max->text(), QStringLiteral("151,0"));
        typeValue(ui->FSE_ZK, QStringLiteral("-1,5"));
        // The edit accepts a decimal comma whatever the system locale.
        QCOMPARE(ui->FSE_ZK->value(), -1.5);
        typeValue(ui->FSE_ZK, QStringLiteral("-20"));
        // −20 is clamped to the edit's minimum of −12.
        QCOMPARE(ui->FSE_ZK->value(), -12.0);
    }

    void everySettingsEditStopsPolling_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("adjustment") << "FSE_ZK";
        QTest::newRow("coefficient") << "SE_TK_LIN";
        QTest::newRow("compensation") << "RB_TK_LIN";
        QTest::newRow("reference") << "RB_RT_20";
        QTest::newRow("red from") << "FloatSpinEdit_r_min";
        QTest::newRow("green to") << "FloatSpinEdit_g_max";
    }

    void everySettingsEditStopsPolling()
    {
        QFETCH(QString, control);
        WindowFixture f;
        TForm1 *form = f.start();
        QVERIFY(form->livePolling());
        QWidget *widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
            // The radio must start unchecked, or setChecked would change nothing.
            QVERIFY(!radio->isChecked());
            radio->setChecked(true);
        } else if (auto *edit = qobject_cast<QDoubleSpinBox *>(widget)) {
            // Moves to the opposite limit so the value surely changes.
            edit->setValue(edit->value() == edit->minimum() ? edit->maximum() : edit->minimum());
        }
        QVERIFY(!form->livePolling());
        QVERIFY(!form->pollingTimer().isActive());
        QVERIFY(!hasTick(f.ui()->SB_Autoget));
    }

    void analogSelectorsStopPollingOnlyWhenClicked()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        Ui::TForm1 *ui = f.ui();
        ui->PageControl1->setCurrentWidget(ui->TabSheet3);

        // Keyboard change: the label follows at once, polling stays on.
        ui->CB_analog1_quelle->setFocus();
        QTest::keyClick(ui->CB_analog1_quelle, Qt::Key_Down);
        QCOMPARE(ui->CB_analog1_quelle->currentIndex(), 1);
        QCOMPARE(ui->LabelAnalog1Scale->text(), QStringLiteral("0 bis 100°C"));
        QVERIFY(form->livePolling());

        // A click stops it.
        QTest::mouseClick(ui->CB_analog2_quelle, Qt::LeftButton);
        QVERIFY(!form->livePolling());
        // The click opens the list; closing it keeps the popup from taking the following choose().
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        choose(ui->CB_analog2_quelle, 0);
        QCOMPARE(ui->LabelAnalog2Scale->text(), QStringLiteral("0 bis 5.000µS"));

        // A range change updates every "LF" label.
        choose(ui->CB_Messbereich, 19);
        // Analog 2 now shows LF, so its label follows the new range; analog 1 shows temperature
        // and keeps its label.
        QCOMPARE(ui->LabelAnalog2Scale->text(), QStringLiteral("0 bis 100nS"));
        QCOMPARE(ui->LabelAnalog1Scale->text(), QStringLiteral("0 bis 100°C"));
    }

    void serviceLevels_data()
    {
        QTest::addColumn<QVariant>("intern");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<bool>("reportSetup");
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("polling");
        // An invalid QVariant means no "intern" setting is written at all.
        QTest::newRow("none") << QVariant() << false << false << false << true;
        QTest::newRow("zero") << QVariant(0) << false << false << false << true;
        // Only the full service code shows the USB page, Memo3 and the log button, and it starts
        // with polling off. The report code shows only the report setup button.
        QTest::newRow("full service") << QVariant(tavix::FullServiceCode) << true << true << true << false;
        QTest::newRow("report service") << QVariant(tavix::ReportServiceCode) << false << true << false << true;
        QTest::newRow("other") << QVariant(42) << false << false << false << true;
        // A value that is not an integer counts as no service level.
        QTest::newRow("not an integer") << QVariant(QStringLiteral("zwei")) << false << false << false << true;
    }

    void serviceLevels()
    {
        QFETCH(QVariant, intern);
        QFETCH(bool, usb);
        QFETCH(bool, reportSetup);
        QFETCH(bool, log);
        QFETCH(bool, polling);
        WindowFixture f;
        if (intern.isValid())
            f.writeSetting(QStringLiteral("intern"), intern);
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QCOMPARE(ui->PageControl1->isTabVisible(ui->PageControl1->indexOf(ui->TabSheet8)), usb);
        QCOMPARE(!ui->Memo3->isHidden(), usb);
        QCOMPARE(!ui->BtnReportEdit->isHidden(), reportSetup);
        QCOMPARE(!ui->BtnLog->isHidden(), log);
        // Hidden at every level, which is why logAndCalculatorButtonsShowTheirWindows calls
        // BtnRechnerClick directly.
        QVERIFY(ui->BtnRechner->isHidden());
        QVERIFY(!ui->PageControl1->isTabVisible(ui->PageControl1->indexOf(ui->TabSheet4)));
        QCOMPARE(form->livePolling(), polling);
        QCOMPARE(form->pollingTimer().isActive(), polling);
        QCOMPARE(hasTick(ui->SB_Autoget), polling);
    }

    void languageIndexRoundTrip()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        QCOMPARE(form->languageIndex(), 0);
        // Starting writes no settings file; closing does.
        QVERIFY(!QFile::exists(f.settingsPath()));
        form->close();
        QCOMPARE(f.readSetting(QStringLiteral("lang")).toInt(), 0);
        // An absent "intern" stays absent when the settings are written back.
        QVERIFY(!f.readSetting(QStringLiteral("intern")).isValid());
        // Stopping keeps the fixture's settings for the next start.
        f.stop();

        // A stored index without a matching entry is kept and written back.
        f.writeSetting(QStringLiteral("lang"), 3);
        f.writeSetting(QStringLiteral("intern"), 7);
        form = f.start();
        QCOMPARE(form->languageIndex(), 3);
        // Index 3 matches no entry, so the language selector shows nothing selected.
        QCOMPARE(f.ui()->Sprachwahl->currentIndex(), -1);
        // Quitting through the menu writes both values back unchanged, including an "intern" of 7,
        // which is no known level.
        f.ui()->Beenden1->trigger();
        QCOMPARE(f.readSetting(QStringLiteral("lang")).toInt(), 3);
        QCOMPARE(f.readSetting(QStringLiteral("intern")).toInt(), 7);
    }

    void badStoredValuesGiveTheDefaults()
    {
        WindowFixture f;
        f.writeSetting(QStringLiteral("lang"), QStringLiteral("x"));
        // A string for the index and a list for the level both fall back to level 0, with polling
        // on.
        f.writeSetting(QStringLiteral("intern"), QStringList{QStringLiteral("2804"), QStringLiteral("1")});
        TForm1 *form = f.start();
        QCOMPARE(form->languageIndex(), 0);
        QCOMPARE(form->serviceLevel(), 0);
        QVERIFY(form->livePolling());
    }

    void logAndCalculatorButtonsShowTheirWindows()
    {
        WindowFixture f;
        f.writeSetting(QStringLiteral("intern"), tavix::FullServiceCode);
        f.start();
        QTest::mouseClick(f.ui()->BtnLog, Qt::LeftButton);
        QVERIFY(f.windows->form5()->isVisible());
        // A second click leaves the button usable.
        QTest::mouseClick(f.ui()->BtnLog, Qt::LeftButton);
        QVERIFY(f.ui()->BtnLog->isEnabled());
        f.form1()->BtnRechnerClick();
        QVERIFY(f.windows->form4()->isVisible());
    }

    void protocolLogClearButton()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->appendProtocolLine(QStringLiteral("eins"));
        form->appendHexDump(QByteArray("\x42\x31\x57", 3));
        // Three bytes take nine columns, and 15 spaces pad them to 24 (eight bytes of three).
        // After " : ", "B1W" is padded to eight characters.
        QCOMPARE(form->protocolLines().last(),
                 QStringLiteral(" 42 31 57") + QString(15, QLatin1Char(' ')) + QStringLiteral(" : B1W     "));
        QTest::mouseClick(f.ui()->BtnClear, Qt::LeftButton);
        QVERIFY(form->protocolLines().isEmpty());
        // The protocol memo is capped at ProtocolLogMaxLines lines.
        QCOMPARE(f.ui()->Memo_Log->maximumLineCount(), TForm1::ProtocolLogMaxLines);
    }

    void tabOrderFollowsTheLayout()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        const QStringList settings = {"CB_Messbereich", "Sprachwahl", "RB_ZK_1", "RB_ZK_01", "RB_ZK_001",
                                      "RB_TK_NAT", "RB_TK_LIN", "SE_TK_LIN", "FSE_ZK", "RB_RT_20", "RB_RT_25"};
        const QStringList leds = {"FloatSpinEdit_r_min", "FloatSpinEdit_r_max", "FloatSpinEdit_g_min",
                                  "FloatSpinEdit_g_max"};
        const QStringList analog = {"CB_analog1_quelle", "CB_Analog1Out", "CB_analog2_quelle", "CB_Analog2Out",
                                    "BT0mA", "BT4mA", "BT10mA", "BT20mA", "BTmAMesswert"};
        const QStringList bottom = {"BtnSchreiben", "BtnLesen", "BtnDrucken"};
        for (const QStringList &expected : {settings, leds, analog, bottom}) {
            QStringList seen;
            // Walks the focus chain from the group's first control and collects the listed names
            // in order of first appearance. It stops on returning to the start or once all names
            // are found.
            QWidget *start = form->findChild<QWidget *>(expected.first());
            QWidget *widget = start;
            do {
                if (expected.contains(widget->objectName()) && !seen.contains(widget->objectName()))
                    seen << widget->objectName();
                widget = widget->nextInFocusChain();
            } while (widget != start && seen.size() < expected.size());
            QCOMPARE(seen, expected);
            for (const QString &name : expected)
                QVERIFY2(form->findChild<QWidget *>(name)->focusPolicy() & Qt::TabFocus, qPrintable(name));
        }
    }

    void everyControlHasAnAccessibleName()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        const QList<QWidget *> widgets = form->findChildren<QWidget *>();
        QStringList unnamed;
        for (QWidget *widget : widgets) {
            // Only controls a user operates are checked; labels and containers need no name.
            const bool interactive = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
                || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
                || qobject_cast<ScalePanel *>(widget);
            // Windows of their own ("Vergleichen", "Journal") are not this one's.
            if (!interactive || widget->window() != form || widget->objectName() == QLatin1String("Memo1")
                || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            // A name of only blanks counts as missing.
            if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << widget->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    // ---- Handlers of the settings controls ---------------------------------

    void settingsHandlers_data()
    {
        QTest::addColumn<QString>("control");
        // "set": the value changes; "choose": a selection by keyboard; "click":
        // a mouse press on the selector; "leave": focus moves to `other`.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("pollingAfter");
        QTest::addColumn<QStringList>("trace");

        const QStringList none;
        // Radio buttons, the adjustment and the coefficient stop polling without any trace.
        QTest::newRow("ZK 01 change") << "RB_ZK_01" << "set" << "" << false << none;
        QTest::newRow("ZK 001 change") << "RB_ZK_001" << "set" << "" << false << none;
        QTest::newRow("ZK 1 change") << "RB_ZK_1" << "set" << "" << false << none;
        QTest::newRow("adjustment change") << "FSE_ZK" << "set" << "" << false << none;
        QTest::newRow("coefficient change") << "SE_TK_LIN" << "set" << "" << false << none;
        QTest::newRow("TK-Lin change") << "RB_TK_LIN" << "set" << "" << false << none;
        QTest::newRow("20° change") << "RB_RT_20" << "set" << "" << false << none;
        QTest::newRow("red from change") << "FloatSpinEdit_r_min" << "set" << "" << false
                                         << traces({"edit_r_minChange"});
        QTest::newRow("red to change") << "FloatSpinEdit_r_max" << "set" << "" << false
                                       << traces({"edit_r_maxChange"});
        QTest::newRow("green from change") << "FloatSpinEdit_g_min" << "set" << "" << false
                                           << traces({"edit_g_minExit"});
        QTest::newRow("green to change") << "FloatSpinEdit_g_max" << "set" << "" << false
                                         << traces({"edit_g_maxExit"});
        QTest::newRow("range change") << "CB_Messbereich" << "choose" << "" << false
                                      << traces({"CB_MessbereichChange"});
        // A mouse press on the range selector stops polling but logs nothing.
        QTest::newRow("range click") << "CB_Messbereich" << "click" << "" << false << none;
        QTest::newRow("range exit") << "CB_Messbereich" << "leave" << "RB_TK_NAT" << false
                                    << traces({"CB_MessbereichExit"});
        // Leaving to a button outside the pages adds the page control's exit after the selector's
        // own.
        QTest::newRow("range exit off the pages") << "CB_Messbereich" << "leave" << "BtnLesen" << false
                                                  << traces({"CB_MessbereichExit", "PageControl1Exit"});
        // The page control's exit alone leaves polling on.
        QTest::newRow("page control exit") << "RB_TK_NAT" << "leave" << "BtnLesen" << true
                                           << traces({"PageControl1Exit"});
        QTest::newRow("focus within the pages") << "FloatSpinEdit_r_min" << "leave" << "FloatSpinEdit_r_max"
                                                << true << none;
        // A keyboard choice on an analog selector logs a trace but keeps polling on; a click stops
        // polling without a trace.
        QTest::newRow("analog 1 source change") << "CB_analog1_quelle" << "choose" << "" << true
                                                << traces({"CB_analog1_quelleChange"});
        QTest::newRow("analog 1 source click") << "CB_analog1_quelle" << "click" << "" << false << none;
        QTest::newRow("analog 1 signal change") << "CB_Analog1Out" << "choose" << "" << true
                                                << traces({"CB_Analog1OutChange"});
        QTest::newRow("analog 1 signal click") << "CB_Analog1Out" << "click" << "" << false << none;
        QTest::newRow("analog 2 source change") << "CB_analog2_quelle" << "choose" << "" << true
                                                << traces({"CB_analog2_quelleChange"});
        QTest::newRow("analog 2 source click") << "CB_analog2_quelle" << "click" << "" << false << none;
        QTest::newRow("analog 2 signal change") << "CB_Analog2Out" << "choose" << "" << true
                                                << traces({"CB_Analog12OutChange"});
        QTest::newRow("analog 2 signal click") << "CB_Analog2Out" << "click" << "" << false << none;
    }

    void settingsHandlers()
    {
        QFETCH(QString, control);
        QFETCH(QString, event);
        QFETCH(QString, other);
        QFETCH(bool, pollingAfter);
        QFETCH(QStringList, trace);

        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QVERIFY(showActive(form));
        // Runs the start timer's handler at once rather than waiting for the timer.
        form->StartTimerTimer();
        choose(ui->CB_Messbereich, 10); // every cell constant allowed, ZK 1 selected
        // LED values far from the limits, so no rule moves another edit.
        ui->FloatSpinEdit_r_min->setValue(10);
        ui->FloatSpinEdit_r_max->setValue(90);
        ui->FloatSpinEdit_g_min->setValue(10);
        ui->FloatSpinEdit_g_max->setValue(90);
        QWidget *widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        // The control's page is shown first, so it can take focus.
        ui->PageControl1->setCurrentWidget(pageOf(ui, widget));
        widget->setFocus(Qt::TabFocusReason);
        switchPollingOn(form);
        const qsizetype before = logWindowLines(f).size();

        if (event == QLatin1String("set")) {
            if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
                // A radio that is already checked would not change, so ZK 01 is checked first and
                // polling is switched back on after it.
                if (radio->isChecked()) {
                    ui->RB_ZK_01->setChecked(true);
                    switchPollingOn(form);
                }
                radio->setChecked(true);
            } else {
                auto *edit = qobject_cast<QDoubleSpinBox *>(widget);
                edit->setValue(edit->value() + edit->singleStep());
            }
        } else if (event == QLatin1String("choose")) {
            auto *box = qobject_cast<QComboBox *>(widget);
            // Down from the first entry and Up otherwise, so the index always changes.
            QTest::keyClick(box, box->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        } else if (event == QLatin1String("click")) {
            QTest::mouseClick(widget, Qt::LeftButton);
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        } else {
            // "leave" gives focus to the row's other control.
            form->findChild<QWidget *>(other)->setFocus(Qt::TabFocusReason);
        }

        QCOMPARE(form->livePolling(), pollingAfter);
        QCOMPARE(form->pollingTimer().isActive(), pollingAfter);
        QCOMPARE(newLogLines(f, before), trace);
    }

    // Focus leaves a control only for another control of the main window.
    void windowChangesAndPopupsAreNoLeave_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("popup"); // the control's own list instead of another window
        QTest::newRow("range selector, log window") << "CB_Messbereich" << false;
        QTest::newRow("range selector, its list") << "CB_Messbereich" << true;
        QTest::newRow("LED edit, log window") << "FloatSpinEdit_r_max" << false;
        QTest::newRow("analog selector, its list") << "CB_Analog1Out" << true;
    }

    void windowChangesAndPopupsAreNoLeave()
    {
        QFETCH(QString, control);
        QFETCH(bool, popup);
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QVERIFY(showActive(form));
        form->StartTimerTimer();
        QWidget *widget = form->findChild<QWidget *>(control);
        ui->PageControl1->setCurrentWidget(pageOf(ui, widget));
        widget->setFocus(Qt::TabFocusReason);
        switchPollingOn(form); // whatever the focus change to get here did
        const qsizetype before = logWindowLines(f).size();

        if (popup) {
            auto *box = qobject_cast<QComboBox *>(widget);
            // Opening and closing the list sends focus away and back inside the same window.
            box->showPopup();
            QTRY_VERIFY(QApplication::activePopupWidget());
            box->hidePopup();
        } else {
            // Switches to the log window and back to the main window.
            QVERIFY(showActive(f.windows->form5()));
            QVERIFY(showActive(form));
        }
        // Some controls pass their focus to a proxy, which then holds the focus instead of the
        // control.
        QTRY_COMPARE(QApplication::focusWidget(), widget->focusProxy() ? widget->focusProxy() : widget);
        QVERIFY(form->livePolling());
        QCOMPARE(newLogLines(f, before), QStringList());

        // Then moving on to another control of the window is a leave.
        ui->BtnLesen->setFocus(Qt::TabFocusReason);
        // The range selector logs its own exit before the page control's.
        const QStringList expected = control == QLatin1String("CB_Messbereich")
            ? traces({"CB_MessbereichExit", "PageControl1Exit"}) : traces({"PageControl1Exit"});
        QCOMPARE(newLogLines(f, before), expected);
    }

    // ---- The mouse wheel --------------------------------------------------

    void wheelChangesOnlyTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("notch"); // the way that has room to change
        QTest::newRow("range") << "CB_Messbereich" << -1;
        QTest::newRow("adjustment") << "FSE_ZK" << -1;
        QTest::newRow("coefficient") << "SE_TK_LIN" << -1;
        QTest::newRow("red to") << "FloatSpinEdit_r_max" << -1;
        QTest::newRow("green from") << "FloatSpinEdit_g_min" << 1;
        QTest::newRow("analog 1 source") << "CB_analog1_quelle" << -1;
        QTest::newRow("analog 2 signal") << "CB_Analog2Out" << -1;
    }

    void wheelChangesOnlyTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(int, notch);
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QVERIFY(showActive(form));
        QWidget *widget = form->findChild<QWidget *>(control);
        ui->PageControl1->setCurrentWidget(pageOf(ui, widget));
        // Focus sits on a button outside the pages, so no page control has it.
        ui->BtnSchreiben->setFocus(Qt::TabFocusReason);
        switchPollingOn(form); // whatever the focus change to get here did
        // Takes a snapshot of the whole configuration block, so a change to any setting is caught,
        // not only to the control shown.
        const tavix::wire::ConfigBlock before = tavix::wire::configBlockFrom(form->settings().read());
        const QString shown = shownValue(widget);

        // Five notches over a control nobody chose: nothing changes.
        turnWheel(widget, 5 * notch);
        // The wheel does not give the control focus.
        QVERIFY(ui->BtnSchreiben->hasFocus());
        QCOMPARE(shownValue(widget), shown);
        QCOMPARE(tavix::wire::configBlockFrom(form->settings().read()), before);
        QVERIFY(form->livePolling());

        // With the focus in it, the wheel is the user's choice.
        widget->setFocus(Qt::TabFocusReason);
        turnWheel(widget, notch);
        // One notch in the row's direction must change what the control shows.
        QVERIFY(shownValue(widget) != shown);
    }

    // ---- A typed value not yet confirmed -----------------------------------

    void confirmPendingEditTakesTheTypedValue_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("redFrom"); // after the rules ran
        QTest::addColumn<QStringList>("trace");
        // Typed 1000 into red "bis" pulls "von" to 990; the trace of "von" comes before that of
        // "bis".
        QTest::newRow("moves the other edit") << "FloatSpinEdit_r_max" << "1000" << 1000.0 << 990.0
                                              << traces({"edit_r_minChange", "edit_r_maxChange"});
        QTest::newRow("clamped into the limits") << "FloatSpinEdit_r_min" << "4995" << 4990.0 << 4990.0
                                                 << traces({"edit_r_minChange"});
        // The same value as before causes no trace, and polling stays on.
        QTest::newRow("unchanged value") << "FloatSpinEdit_r_min" << "2000" << 2000.0 << 2000.0 << QStringList();
        // With a button focused there is nothing to confirm.
        QTest::newRow("focus on a button") << "BtnSchreiben" << "" << 0.0 << 2000.0 << QStringList();
    }

    void confirmPendingEditTakesTheTypedValue()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(double, redFrom);
        QFETCH(QStringList, trace);
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QVERIFY(showActive(form));
        form->StartTimerTimer();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        QWidget *widget = form->findChild<QWidget *>(control);
        widget->setFocus(Qt::TabFocusReason);
        switchPollingOn(form); // whatever the focus change to get here did
        auto *edit = qobject_cast<QDoubleSpinBox *>(widget);
        if (edit) {
            edit->selectAll();
            QTest::keyClicks(edit, typed); // no Enter
        }
        const qsizetype before = logWindowLines(f).size();

        // Takes the typed text as if Enter had been pressed, with the rules and traces that follow
        // from it.
        form->confirmPendingEdit();
        if (edit)
            QCOMPARE(edit->value(), value);
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), redFrom);
        QCOMPARE(newLogLines(f, before), trace);
        // In these rows polling stops exactly when a handler logged a trace.
        QCOMPARE(form->livePolling(), trace.isEmpty());
        // Confirming must not move focus away from the control.
        QVERIFY(widget->hasFocus());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
