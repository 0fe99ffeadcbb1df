// The "Live" page and the scale panels in the main window: polling switch,
// pointers that come with accepted measurements and go with the next frame,
// paints that leave their trace but never cause another paint, panels that
// follow the settings, the language and the window's size, the labels of a
// measurement, and the buttons as assistive technology works them.

#include "app/windowfixture.h"
#include "livetesting.h"

#include "app/numbertext.h"
#include "device/EasyHID.h"
#include "device/reporttesting.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "live/scalepanel.h"
#include "tools/Unit5.h"

#include <QAccessible>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;
namespace wire = tavix::wire;
using tavix::live::Panel;
using tavix::live::PanelText;

namespace {

QStringList traceLines(const WindowFixture &f)
{
    QStringList traces;
    for (const QString &line : f.windows->form5()->lines()) {
        if (line.endsWith("Paint"_L1))
            traces << line;
    }
    return traces;
}

// What the screen shows of a widget, without painting it again.
QImage onScreen(QWidget *widget)
{
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()->grabWindow(widget->window()->winId(), origin.x(), origin.y(), widget->width(),
                                        widget->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The texts of a panel's picture (its scale and, if shown, its pointer) that
// do not lie inside the panel.
QStringList textsOutside(const ScalePanel *panel)
{
    const tavix::live::ScaleGeometry g = panel->scale();
    QList<PanelText> texts;
    if (panel->quantity() == Panel::Conductivity)
        texts << g.conductivityLow << g.conductivityHigh << g.green.label << g.red.label;
    else
        texts << g.temperatureLow << g.temperatureHigh;
    for (const tavix::live::Ramp *ramp : {&g.analog1, &g.analog2}) {
        if (ramp->panel == panel->quantity())
            texts << ramp->label;
    }
    if (const std::optional<tavix::live::Pointer> pointer = panel->pointer())
        texts << pointer->value << pointer->corner;
    const QFontMetrics metrics(g.font);
    QStringList outside;
    for (const PanelText &text : texts) {
        if (!panel->rect().contains(QRect(text.at, QSize(text.width, metrics.height()))))
            outside << u"\"%1\" at %2,%3, %4 wide"_s.arg(text.text).arg(text.at.x()).arg(text.at.y()).arg(text.width);
    }
    return outside;
}

} // namespace

class TstLivePage : public QObject
{
    Q_OBJECT

private slots:
    void pointersComeWithAMeasurementAndGoWithTheNextFrame_data()
    {
        QTest::addColumn<int>("length"); // of the next frame
        QTest::newRow("next frame accepted") << 29;
        QTest::newRow("next frame rejected for its length") << 20;
    }

    void pointersComeWithAMeasurementAndGoWithTheNextFrame()
    {
        QFETCH(int, length);
        WindowFixture f;
        QVERIFY(showAndConnect(f));
        TForm1 *form = f.form1();
        ScalePanel *lf = f.ui()->Panel_LF;
        ScalePanel *temperature = f.ui()->Panel_Temperatur;
        QVERIFY(!lf->pointer() && !temperature->pointer());

        // 6.000 µS in range "5.000µS": over range, red, at x 580 of a 589 panel.
        f.device.queueRead(measurement(form, 6000000, 250));
        QTRY_VERIFY_WITH_TIMEOUT(lf->pointer().has_value(), 5000);
        QCOMPARE(form->liveConductivity(), 6000000.0);
        QCOMPARE(form->liveTemperature(), 25.0);
        QVERIFY(temperature->pointer().has_value());
        const tavix::live::ScaleGeometry g = lf->scale();
        QCOMPARE(lf->pointer()->x, g.size.width() - tavix::live::roundToPixel(1.5 * g.m) + g.m);
        QCOMPARE(lf->pointer()->fill, QColor(255, 0, 0));
        QCOMPARE(lf->pointer()->value.text, u"6.000,0µS"_s);
        QCOMPARE(temperature->pointer()->x, g.m + tavix::live::roundToPixel(25 * g.kT));
        QCOMPARE(temperature->pointer()->corner.text, u"6.000,0 µS"_s);

        // The panel shows it on screen.
        QTRY_COMPARE(onScreen(lf).pixelColor(lf->pointer()->x, g.e + 3), QColor(255, 0, 0));

        f.device.queueRead(measurement(form, 1000000, 200, quint8(length)));
        if (length == 29) {
            QTRY_COMPARE_WITH_TIMEOUT(form->liveTemperature(), 20.0, 5000);
            QCOMPARE(lf->pointer()->fill, QColor(255, 255, 0));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!lf->pointer().has_value(), 5000);
            QVERIFY(!temperature->pointer().has_value());
            QCOMPARE(form->liveTemperature(), 25.0);
            QTRY_COMPARE(onScreen(lf).pixelColor(g.size.width() - 9, g.e + 3), QColor(255, 255, 255));
        }
    }

    void paintsLeaveTheirTraceAndNeverCauseAnother()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTRY_COMPARE(traceLines(f), QStringList{u"UpdatePanel von: Panel_LFPaint"_s});

        // Repaints the program asks for leave no trace.
        f.windows->form5()->Button1Click();
        form->UpdatePanel(u"Probe"_s);
        form->DrawLivePointers();
        QTest::qWait(100);
        QCOMPARE(f.windows->form5()->lines(), QStringList{u"UpdatePanel von: Probe"_s});

        // Showing the other page paints its panel once, which clears the pointers.
        QVERIFY(f.ui()->Panel_LF->pointer().has_value());
        f.ui()->PageControl2->setCurrentWidget(f.ui()->TabSheet10);
        QTRY_COMPARE(traceLines(f), QStringList{u"UpdatePanel von: Panel_TemperaturPaint"_s});
        QTest::qWait(100);
        QCOMPARE(traceLines(f).size(), 1);
        QVERIFY(!f.ui()->Panel_Temperatur->pointer().has_value());
        QVERIFY(!f.ui()->Panel_LF->pointer().has_value());

        // A resize repaints as well; still one paint per cause.
        form->resize(form->width() + 40, form->height());
        QTRY_COMPARE(traceLines(f).size(), 2);
        QTest::qWait(100);
        QCOMPARE(traceLines(f).last(), u"UpdatePanel von: Panel_TemperaturPaint"_s);
        QCOMPARE(traceLines(f).size(), 2);
    }

    void panelsFollowTheSettingsAndTheLanguage()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        choose(ui->CB_Messbereich, 0); // "200mS"
        ui->FloatSpinEdit_g_max->setValue(100);
        choose(ui->CB_analog1_quelle, 1);
        choose(ui->CB_Analog1Out, 1);
        choose(ui->CB_analog2_quelle, 0);
        const tavix::live::ScaleGeometry g = ui->Panel_LF->scale();
        QCOMPARE(g.size, ui->Panel_LF->size());
        QCOMPARE(g.conductivityHigh.text, u"200 mS"_s);
        QCOMPARE(g.green.right, g.m + tavix::live::roundToPixel(100 * g.k));
        QCOMPARE(g.analog1.panel, Panel::Temperature);
        QCOMPARE(g.analog1.shape.size(), 4); // "4..20mA"
        QCOMPARE(g.analog2.panel, Panel::Conductivity);
        QCOMPARE(ui->Panel_Temperatur->scale().analog1.label.text, u"Analog 1"_s);

        // The texts are read at each drawing, so a language switch shows at the next.
        tavix::i18n::MessageCatalogue::instance().setTranslations(
            {{u"unit1.rsledgr"_s, u"LED green"_s}, {u"unit1.rsledrt"_s, u"LED red"_s},
             {u"unit1.rsanalog"_s, u"Output"_s}});
        form->UpdatePanel(u"Probe"_s);
        const tavix::live::ScaleGeometry translated = ui->Panel_LF->scale();
        tavix::i18n::MessageCatalogue::instance().clearTranslations();
        QCOMPARE(translated.green.label.text, u"LED green"_s);
        QCOMPARE(translated.red.label.text, u"LED red"_s);
        QCOMPARE(translated.analog2.label.text, u"Output 2"_s);
    }

    // Qt lays out only the page shown. Whatever page shows while the window
    // changes its size, the temperature panel is drawn for its own size once
    // it is shown: the scale ends a margin before its right edge, the analog
    // labels are centred on it, a 95 °C pointer stands on the scale, and no
    // text runs off it. The conductivity panel follows when it is shown.
    void panelsFollowTheWindowsSize_data()
    {
        QTest::addColumn<QString>("page"); // of PageControl2 while the size changes
        QTest::addColumn<bool>("pending"); // a measurement's repaint not yet done
        QTest::newRow("on Temperatur") << u"TabSheet10"_s << false;
        QTest::newRow("on Temperatur, right after a measurement") << u"TabSheet10"_s << true;
        QTest::newRow("on Verlauf") << u"TabSheet12"_s << false;
    }

    void panelsFollowTheWindowsSize()
    {
        QFETCH(QString, page);
        QFETCH(bool, pending);
        WindowFixture f;
        QVERIFY(showAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        choose(ui->CB_analog1_quelle, 1); // both ramps and their labels on the temperature panel
        ScalePanel *panel = ui->Panel_Temperatur;
        const QSize start = form->size();

        for (const QSize size : {start + QSize(300, 120), start}) {
            ui->PageControl2->setCurrentWidget(ui->PageControl2->findChild<QWidget *>(page));
            QTest::qWait(50);
            f.windows->form5()->Button1Click();
            if (pending)
                form->DrawLivePointers();
            form->resize(size);
            ui->PageControl2->setCurrentWidget(ui->TabSheet10);
            QTRY_VERIFY(traceLines(f).contains(u"UpdatePanel von: Panel_TemperaturPaint"_s));
            QTest::qWait(50);
            f.device.queueRead(measurement(form, 1000000, 950));
            QTRY_VERIFY_WITH_TIMEOUT(panel->pointer().has_value(), 5000);

            const tavix::live::ScaleGeometry g = panel->scale();
            QCOMPARE(g.size, panel->size());
            QCOMPARE(g.axis.x2(), panel->width() - g.m);
            QCOMPARE(panel->pointer()->x, g.m + tavix::live::roundToPixel(95 * g.kT));
            for (const tavix::live::Ramp *ramp : {&g.analog1, &g.analog2}) {
                const int centre = ramp->label.at.x() + ramp->label.width / 2;
                QVERIFY2(qAbs(centre - panel->width() / 2) <= 1,
                         qPrintable(u"label centre %1 on a panel %2 wide"_s.arg(centre).arg(panel->width())));
            }
            const QStringList outside = textsOutside(panel);
            QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u"; ")));
            // On screen the right end mark stands a margin inside the panel, the axis ends there.
            const int right = panel->width() - g.m;
            QTRY_COMPARE(onScreen(panel).pixelColor(right, g.e + g.c), QColor(0, 0, 0));
            QCOMPARE(onScreen(panel).pixelColor(right + 1, g.e), QColor(255, 255, 255));

            ui->PageControl2->setCurrentWidget(ui->TabSheet9);
            QTRY_COMPARE(ui->Panel_LF->scale().size, ui->Panel_LF->size());
            QCOMPARE(ui->Panel_Temperatur->scale().size, ui->Panel_LF->size());
        }
    }

    // The labels of successive measurements: an invalid cell constant keeps
    // the last cell-constant text and counts as ZK 1; the shunt is decimal.
    void labelsOfSuccessiveMeasurements()
    {
        WindowFixture f;
        QVERIFY(showAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        const quint16 crc = wire::configBlockFrom(form->settings().read()).crc();
        wire::LiveSample sample;
        sample.conductivityCompRaw = 5000000;
        sample.temperatureRaw = 250;
        sample.shunt = 200;
        f.device.queueRead(bytesOf(wire::measurementAnswer(crc, 0x02, 5, sample, 0))); // ZK 01
        QTRY_COMPARE_WITH_TIMEOUT(ui->LabelZKLive->text(), u"ZK: 01"_s, 5000);
        QCOMPARE(ui->LFLabelKomp->text(), u"500,000 µS"_s);
        QCOMPARE(ui->Label43->text(), u"Int. Shunt: 200"_s);

        sample.temperatureRaw = 260;
        sample.shunt = 12;
        f.device.queueRead(bytesOf(wire::measurementAnswer(crc, 0x06, 5, sample, 0))); // both cell bits
        QTRY_COMPARE_WITH_TIMEOUT(form->liveTemperature(), 26.0, 5000);
        QCOMPARE(ui->LabelZKLive->text(), u"ZK: 01"_s);
        QCOMPARE(ui->LFLabelKomp->text(), u"5.000,000 µS"_s);
        QCOMPARE(form->liveConductivity(), 5000000.0);
        QCOMPARE(ui->Label43->text(), u"Int. Shunt: 12"_s);
    }

    // Every frame, even a rejected one: "Last Recv. OK: " and the local time
    // in the user's long time format, without a time zone.
    void lastRecvShowsTheTimeOfTheFrame()
    {
        WindowFixture f;
        QVERIFY(showAndConnect(f));
        Ui::TForm1 *ui = f.ui();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        f.device.queueRead(measurement(f.form1(), 1000000, 200, 20)); // rejected for its length
        QTRY_VERIFY_WITH_TIMEOUT(ui->LastRecv->text() != u"LastRecv"_s, 5000);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QStringList expected;
        for (qint64 second = before; second <= after; ++second)
            expected << u"Last Recv. OK: "_s + tavix::formatLongTime(QDateTime::fromSecsSinceEpoch(second).time());
        const QString shown = ui->LastRecv->text();
        QVERIFY2(expected.contains(shown), qPrintable(shown + u" not in "_s + expected.join(u", ")));
        const QString zone = QTimeZone::systemTimeZone().abbreviation(QDateTime::currentDateTime());
        QVERIFY2(!shown.contains(zone), qPrintable(shown));
    }

    // Assistive technology works a button through its accessible action:
    // "Toggle" for a checkable one (AT-SPI, voice control), "Press" for a
    // plain one. It does what a click does; the program's own updates of the
    // button do nothing.
    void assistiveTechnologyActsAsAClick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Messen") << u"SB_Autoget"_s;
        QTest::newRow("Aufzeichnen") << u"BtnAufzeichnen"_s;
    }

    void assistiveTechnologyActsAsAClick()
    {
        QFETCH(QString, button);
        WindowFixture f;
        QVERIFY(showAndConnect(f)); // polling off
        TForm1 *form = f.form1();
        QString answer; // of the file dialog
        int asked = 0;
        form->setPrompts({.askFilePath = [&](const TForm1::FileQuestion &) {
            ++asked;
            return answer;
        }});
        auto *target = form->findChild<QAbstractButton *>(button);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        QVERIFY(accessible && accessible->actionInterface());
        const QString action = target->isCheckable() ? QAccessibleActionInterface::toggleAction()
                                                     : QAccessibleActionInterface::pressAction();
        QVERIFY2(accessible->actionInterface()->actionNames().contains(action),
                 qPrintable(accessible->actionInterface()->actionNames().join(u", ")));
        const bool recording = button == u"BtnAufzeichnen"_s;
        const auto isOn = [&] { return recording ? form->isRecording() : form->livePolling(); };

        if (recording) {
            // Cancelled in the file dialog: nothing recorded, and the button says so.
            accessible->actionInterface()->doAction(action);
            QCOMPARE(asked, 1);
            QVERIFY(!form->isRecording());
            QVERIFY(!target->isChecked());
            QVERIFY(!accessible->state().checked);
            answer = f.dir.filePath(u"messung.csv"_s);
        }
        accessible->actionInterface()->doAction(action);
        QVERIFY(isOn());
        if (recording) {
            QCOMPARE(asked, 2);
            QVERIFY(target->isChecked());
            QVERIFY(accessible->state().checked);
            f.device.queueRead(measurement(form, 2500000, 231));
            QTRY_COMPARE_WITH_TIMEOUT(form->liveTemperature(), 23.1, 5000);
            QFile file(answer);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().count('\n'), 2); // the header and the measurement
        } else {
            QVERIFY(form->pollingTimer().isActive());
            QVERIFY(!target->icon().isNull());
        }

        accessible->actionInterface()->doAction(action);
        QVERIFY(!isOn());
        QVERIFY(!target->isChecked());
        if (recording)
            QCOMPARE(asked, 2);
        else
            QVERIFY(target->icon().isNull());
    }

    void messenSwitchesPolling()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        f.device.plugIn();
        QVERIFY(QTest::qWaitFor([form] { return form->easyHID()->IsConnected(); }, 5000));
        QVERIFY(form->livePolling());
        const QByteArray request = QByteArray::fromHex("0042014D") + QByteArray(60, '\0');

        ui->SB_Autoget->click();
        QVERIFY(!form->livePolling());
        QVERIFY(!form->pollingTimer().isActive());
        QVERIFY(ui->SB_Autoget->icon().isNull());
        const qsizetype sent = f.device.writtenReports().size();
        QTest::qWait(1300); // longer than one polling interval
        QVERIFY(!f.device.writtenReports().mid(sent).contains(request));

        ui->SB_Autoget->click();
        QVERIFY(form->livePolling());
        QVERIFY(form->pollingTimer().isActive());
        QVERIFY(!ui->SB_Autoget->icon().pixmap(16, 16).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(f.device.writtenReports().mid(sent).contains(request), 2500);
    }
};

QTEST_MAIN(TstLivePage)
#include "tst_livepage.moc"
