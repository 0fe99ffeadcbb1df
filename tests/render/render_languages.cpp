// Renders every window, dialog and message box in English and French into
// <output folder>/en and /fr. The language is chosen in the selector and each
// window opened as a user gets there, so the pictures show what users see.

#include "../app/windowfixture.h"
#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/servicelevel.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/simulatedtransmitter.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"
#include "ui_Unit1.h"
#include "ui_Unit2.h"
#include "ui_Unit3.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using Fault = tavix::device::SimulatedTransmitter::Fault;
using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

namespace {

// Opens the selector's list, pictures it, and clicks the entry of the code.
bool chooseLanguage(QComboBox *box, const QString &code, const QDir &folder)
{
    const int index = box->findText(code + QStringLiteral(" - "), Qt::MatchStartsWith);
    if (index < 0)
        return false;
    box->showPopup();
    QTest::qWait(100);
    QAbstractItemView *list = box->view();
    const bool ok = list->window()->grab().save(folder.filePath(QStringLiteral("language-list.png")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
    QTest::qWait(100);
    return ok && box->currentIndex() == index;
}

// Answers the next message box after picturing it.
void saveNextMessageBox(SaveWindow save, const QDir &folder, const QString &name, bool &ok)
{
    QTimer::singleShot(200, [save, folder, name, &ok] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ok = box && save(box, folder, name);
        if (box)
            box->accept();
    });
}

} // namespace

bool renderTranslatedWindows(const QDir &folder, SaveWindow save)
{
    WindowFixture f;
    f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), QStringLiteral("languages"));
    f.writeSetting(QStringLiteral("intern"), tavix::FullServiceCode);
    tavix::device::SimulatedTransmitter &device = f.device;
    device.plugIn();
    TForm1 *form1 = f.start();
    tavix::AppWindows &windows = *f.windows;
    Ui::TForm1 *ui = form1->form();
    form1->show();
    QTest::qWait(1500); // connected; at this service level polling starts off

    bool ok = true;
    for (const QString &code : {QStringLiteral("en"), QStringLiteral("fr")}) {
        const QDir out(folder.filePath(code));
        out.mkpath(QStringLiteral("."));
        ui->PageControl1->setCurrentWidget(ui->TabSheet1);
        ok &= chooseLanguage(ui->Sprachwahl, code, out);

        const struct { QWidget *page; const char *name; } pages[] = {
            {ui->TabSheet1, "main-einstellungen"}, {ui->TabSheet2, "main-leds"},
            {ui->TabSheet3, "main-analog"}, {ui->TabSheet8, "main-usb"}, {ui->TabSheet7, "main-live"},
        };
        for (const auto &page : pages) {
            ui->PageControl1->setCurrentWidget(page.page);
            ok &= save(form1, out, QString::fromLatin1(page.name));
        }
        ui->PageControl2->setCurrentWidget(ui->PageControl2->widget(1));
        ok &= save(form1, out, QStringLiteral("main-temperature-scale"));
        ui->PageControl2->setCurrentWidget(ui->PageControl2->widget(0));

        // The "Datei" menu, opened from the menu bar.
        QTest::mouseClick(ui->MainMenu1, Qt::LeftButton, {}, ui->MainMenu1->actionGeometry(ui->Datei1->menuAction()).center());
        QTest::qWait(100);
        ok &= ui->Datei1->grab().save(out.filePath(QStringLiteral("menu-datei.png")));
        ui->Datei1->close();

        // "Speichern unter": Qt's dialog, then a save that fails, whose
        // message quotes Qt's reason.
        QTimer::singleShot(300, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                dialog->setDirectory(f.dir.path());
                QTest::qWait(300); // the file list fills in the background
            }
            ok &= dialog && save(dialog, out, QStringLiteral("file-save-dialog"));
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        ui->Speichernunter1->trigger();
        QDir(f.dir.path()).mkpath(QStringLiteral("ordner.qob"));
        bool saveFailedOk = false;
        saveNextMessageBox(save, out, QStringLiteral("file-save-failed"), saveFailedOk);
        form1->SaveAs(f.dir.filePath(QStringLiteral("ordner.qob")));
        ok &= saveFailedOk;

        // Live values.
        ui->PageControl1->setCurrentWidget(ui->TabSheet7);
        ui->SB_Autoget->click();
        QTest::qWait(2500);
        ok &= save(form1, out, QStringLiteral("main-live-polling"));
        ui->SB_Autoget->click();

        // "Lesen" without an answer: the progress dialog, then its timeout.
        device.setFault(Fault::NoAnswer);
        ui->BtnLesen->click();
        QTest::qWait(300);
        ok &= save(windows.form2(), out, QStringLiteral("progress"));
        QTest::qWait(3300);
        ok &= save(windows.form2(), out, QStringLiteral("progress-timeout"));
        windows.form2()->form()->Button1->click();
        // An answer of the wrong length: the error shown in the dialog.
        device.setFault(Fault::WrongLength);
        ui->BtnLesen->click();
        QTest::qWait(500);
        ok &= save(windows.form2(), out, QStringLiteral("progress-error"));
        windows.form2()->form()->Button1->click();
        device.setFault(Fault::None);

        // A measurement of another configuration than the one shown.
        const int range = ui->CB_Messbereich->currentIndex();
        ui->CB_Messbereich->setCurrentIndex(range == 0 ? 1 : 0);
        emit ui->CB_Messbereich->activated(ui->CB_Messbereich->currentIndex());
        ui->SB_Autoget->click();
        QTest::qWait(2500);
        ok &= windows.form3()->isVisible() && save(windows.form3(), out, QStringLiteral("mismatch-warning"));
        windows.form3()->form()->Button2->click(); // "Konfig Lesen" takes the device's configuration back
        QTest::qWait(500);

        // Tool windows: "Log" is a button at this service level; the
        // calculator's button is never shown, so its handler opens it.
        ui->BtnLog->click();
        ok &= save(windows.form5(), out, QStringLiteral("log-window"));
        windows.form5()->close();
        form1->BtnRechnerClick();
        ok &= save(windows.form4(), out, QStringLiteral("calculator"));
        windows.form4()->close();

        // The selector's refusal of an entry without " - " (no list the
        // program builds has one).
        ui->Sprachwahl->addItem(QStringLiteral("broken"));
        bool boxOk = false;
        saveNextMessageBox(save, out, QStringLiteral("message-language-items"), boxOk);
        ui->Sprachwahl->setCurrentIndex(ui->Sprachwahl->count() - 1);
        form1->SprachwahlChange();
        ok &= boxOk;
        ui->Sprachwahl->removeItem(ui->Sprachwahl->count() - 1);
    }
    return ok;
}
