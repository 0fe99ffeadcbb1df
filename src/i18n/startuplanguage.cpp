/*
 * Picks the language the program starts in from the command-line option, else the LANG value, else
 * the system locale name, taking the first that still has text once its encoding and modifier are
 * removed.
 */
#include "i18n/startuplanguage.h"

namespace tavix::i18n {

namespace {

QString withoutEncoding(const QString &value)
{
    qsizetype end = 0;
    // The value is cut at the first '.' or '@'. A value that begins with '.' comes out empty, and
    // the next candidate is tried.
    while (end < value.size() && value[end] != QLatin1Char('.') && value[end] != QLatin1Char('@'))
        ++end;
    return value.left(end).trimmed();
}

} // namespace

std::optional<QString> languageOption(const QStringList &arguments)
{
    // The first option that has a value wins. "--lang=" with nothing after it is skipped, and so
    // is "-l" as the last argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument.startsWith(QLatin1String("--lang="))) {
            const QString value = argument.mid(7);
            if (!value.isEmpty())
                return value;
        } else if ((argument == QLatin1String("-l") || argument == QLatin1String("--lang"))
                   && i + 1 < arguments.size() && !arguments[i + 1].isEmpty()) {
            return arguments[i + 1];
        }
    }
    return std::nullopt;
}

QString startupLanguage(const std::optional<QString> &option, const QString &langVariable,
                        const QString &systemLocaleName)
{
    // A missing option counts as empty and falls through to the LANG value.
    for (const QString &candidate : {option.value_or(QString()), langVariable, systemLocaleName}) {
        const QString language = withoutEncoding(candidate);
        if (!language.isEmpty())
            return language;
    }
    return {};
}

QString startupLanguage(const QStringList &arguments, const QString &langVariable,
                        const QString &systemLocaleName)
{
    return startupLanguage(languageOption(arguments), langVariable, systemLocaleName);
}

} // namespace tavix::i18n
