#pragma once

// The language the program starts in, before any window exists: the value
// of "-l CODE", "--lang CODE" or "--lang=CODE" on the command line, else the
// environment variable LANG, else the user's system locale. The stored
// language entry replaces it when the main window is created.

#include <QString>
#include <QStringList>

#include <optional>

namespace tavix::i18n {

// The value of the first language option among arguments; arguments[0] is
// the program and is not looked at. An option without its value is skipped.
std::optional<QString> languageOption(const QStringList &arguments);

// The first of option, LANG value and system locale name that is not empty,
// without its encoding and modifier ("de_DE.UTF-8@euro" gives "de_DE").
QString startupLanguage(const std::optional<QString> &option, const QString &langVariable,
                        const QString &systemLocaleName);

QString startupLanguage(const QStringList &arguments, const QString &langVariable,
                        const QString &systemLocaleName);

} // namespace tavix::i18n
