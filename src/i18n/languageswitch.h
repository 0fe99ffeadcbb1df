#pragma once

// Switching the language of the running program. One catalogue at a time
// gives the message catalogue its resource strings and a translator
// installed in Qt its form texts; Qt's own catalogue of the same language
// gives the texts of Qt itself (standard buttons, file dialogs, the
// system's reasons); every window is re-labelled at once.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavix::i18n {

struct LanguageLoad
{
    QString catalogue;   // the file read; empty when none fitted the language
    QString error;       // the catalogue's fault; the entries before it are used
    int errorLine = 0;
};

// Loads the catalogue of a language among catalogues (see catalogueFor), or
// none when none fits, so that the German texts stand. Resource strings read
// afterwards give the new texts; every existing window is re-labelled before
// this returns.
// Qt's catalogue qtbase_<language>.qm (German when none of ours fitted) is
// loaded with it and replaces the previous one: from "translations" in
// programDir (the program file's folder when empty), else from Qt's own
// translations folder. Where Qt has none, its texts are English.
LanguageLoad SetDefaultLang(const QString &language, const QStringList &catalogues, const QString &programName,
                            const QString &programDir = QString());

// A window's answer to QEvent::LanguageChange: runs its retranslateUi and then
// puts back every text the program had set at run time (the layout would
// reset them), a text that reads as a resource string taking that string's
// new text. Texts the program shows outside the layout follow the same rule.
// Does nothing outside a switch made by SetDefaultLang.
void retranslateWindow(QWidget *window, const std::function<void()> &retranslateUi);

} // namespace tavix::i18n
