/*
 * Builds the standard prompt set as lambdas that capture the parent widget and open Qt dialogs,
 * and lets a caller overwrite single members of a set. Every yes-or-cancel question, including the
 * overwrite question, goes through ask, which puts the program's own translated button texts into
 * a message box; file questions pick the open or the save dialog by their kind.
 */
#include "app/prompts.h"

#include "i18n/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tavix {

using i18n::rs;

namespace {

// Only two buttons exist, and the translated cancel button is the default, so pressing Enter or
// closing the box counts as no: the result is true only when the yes button itself was clicked.
bool ask(QWidget *parent, const QString &question, const QString &yes)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question, QMessageBox::NoButton,
                    parent);
    QPushButton *yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(rs("unit1.rsabbrechen"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == yesButton;
}

} // namespace

Prompts Prompts::standard(QWidget *parent)
{
    Prompts p;
    p.askFilePath = [parent](const FileQuestion &question) {
        if (question.kind == FileQuestion::Kind::Open)
            return QFileDialog::getOpenFileName(parent, question.caption, question.suggestion, question.filter);
        return QFileDialog::getSaveFileName(parent, question.caption, question.suggestion, question.filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    p.askOverwrite = [parent](const QString &path) {
        // The path is shown on its own line below the translated question, with the platform's
        // separators.
        return ask(parent, rs("unit1.rsdateiersetzen") + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                   rs("unit1.rsersetzen"));
    };
    p.confirm = [parent](const QString &question, const QString &yes) { return ask(parent, question, yes); };
    p.showMessage = [parent](const QString &text) {
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
    };
    return p;
}

// An empty function in answers means "not answered here", so each member is copied only when it is
// set; replacing with a default-made Prompts changes nothing.
void Prompts::replace(const Prompts &answers)
{
    if (answers.askFilePath)
        askFilePath = answers.askFilePath;
    if (answers.askOverwrite)
        askOverwrite = answers.askOverwrite;
    if (answers.confirm)
        confirm = answers.confirm;
    if (answers.showMessage)
        showMessage = answers.showMessage;
}

} // namespace tavix
