// Renders the dialogs and message boxes of the "Datei" menu, reached through
// its menu items as a user reaches them.

#include "../testing/files.h"
#include "app/Unit1.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `step` on the modal window of type T as soon as it is up.
template <typename T>
void whenModal(std::function<void(T *)> step, int tries = 100)
{
    QTimer::singleShot(100, [step, tries] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget()))
            step(window);
        else if (tries > 0)
            whenModal<T>(step, tries - 1);
    });
}

bool grab(QWidget *window, const QDir &folder, const char *name)
{
    QTest::qWait(300); // the file list fills in the background
    const QString path = folder.filePath(QLatin1String(name) + QStringLiteral(".png"));
    const bool ok = window->grab().save(path);
    qInfo("%s %s (title \"%s\")", ok ? "wrote" : "FAILED", qPrintable(path), qPrintable(window->windowTitle()));
    return ok;
}

// Types a name into the dialog's file name field and confirms it with Enter.
void typeFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        qWarning("no file name field");
        dialog->reject();
        return;
    }
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

bool renderFileCommands(TForm1 *form, const QDir &folder)
{
    // The program's title, as main() sets it, is the message boxes' title.
    QApplication::setApplicationName(QStringLiteral("Tavix-Analog"));
    Ui::TForm1 *ui = form->form();
    QTemporaryDir files;
    const QDir dir(files.path());
    bool ok = writeFile(dir.filePath(QStringLiteral("anlage3.qob")),
                        "[Prog]\nType=Tavix-2xAnalog\nVersion=1.0.0.7\n[Device]\nMessbereich=9\n");
    ok &= writeFile(dir.filePath(QStringLiteral("fremd.qob")), "[Prog]\nType=Other\n");
    ok &= writeFile(dir.filePath(QStringLiteral("notizen.txt")), "not listed\n");

    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(dir);
        ok &= grab(dialog, folder, "file-save-dialog");
        dialog->reject();
    });
    ui->Speichernunter1->trigger();

    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(dir);
        ok &= grab(dialog, folder, "file-open-dialog");
        typeFileName(dialog, QStringLiteral("fremd.qob"));
    });
    whenModal<QMessageBox>([&](QMessageBox *box) {
        ok &= grab(box, folder, "file-type-rejected");
        box->accept();
    });
    ui->ffnen1->trigger();

    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(dir);
        typeFileName(dialog, QStringLiteral("anlage3.qob"));
    });
    whenModal<QMessageBox>([&](QMessageBox *box) {
        ok &= grab(box, folder, "file-version-warning");
        box->accept();
    });
    ui->ffnen1->trigger();

    // "Speichern" into a file that has become a folder: the message quotes
    // Qt's reason, in the language of the program.
    ok &= QFile::remove(dir.filePath(QStringLiteral("anlage3.qob"))) && dir.mkdir(QStringLiteral("anlage3.qob"));
    whenModal<QMessageBox>([&](QMessageBox *box) {
        ok &= grab(box, folder, "file-save-failed");
        box->accept();
    });
    ui->Speichern1->trigger();

    // The loaded file in the status bar.
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ok &= grab(form, folder, "main-after-open");
    return ok;
}
