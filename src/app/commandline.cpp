/*
 * Turns the program's argument list into one CommandLine result: start, with an optional language;
 * print help; print the version; or report an error. A QCommandLineParser is set up with help,
 * version and lang, plus Qt's own options as hidden entries, and then parses once. The checks run
 * in a fixed order: parse fault, stray argument, blank language, help, version, and only then
 * start.
 */
#include "app/commandline.h"

#include "app/fileversion.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace tavix {

namespace {

// The options QGuiApplication, QApplication and the platform plugins take
// from the command line (as Qt documents them). They are accepted here,
// unlisted in the help, and left for QApplication to take out.
struct QtOption
{
    const char *name;
    // When true, the hidden option consumes the next argument, so "-platform offscreen" does not
    // leave "offscreen" behind as a stray positional argument.
    bool takesValue;
};

constexpr QtOption QtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},     {"qwindowtitle", true},  {"session", true},
    {"style", true},       {"stylesheet", true},         {"qmljsdebugger", true}, {"display", true},
    {"geometry", true},    {"title", true},              {"icon", true},          {"name", true},
    {"visual", true},      {"reverse", false},           {"widgetcount", false},  {"testability", false},
    {"nograb", false},     {"dograb", false},
};

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's options are single words after one dash ("-platform"), so short
    // options are never run together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Configuration and monitoring tool for the Tavix-2xAnalog conductivity transmitter."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version."));
    const QCommandLineOption lang(
        {QStringLiteral("l"), QStringLiteral("lang")},
        QStringLiteral("Starts in the language <code> (for example en or fr_CA); without it in "
                       "the language of LANG, else of the system. The entry selected under "
                       "\"Sprachauswahl\" replaces it once the main window opens."),
        QStringLiteral("code"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(lang);
    // Registering Qt's options keeps them from failing the parse as unknown options; QApplication
    // still finds them in argv later.
    for (const QtOption &qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Messages use only the file name of arguments[0], so "/opt/x/tavix" gives "tavix"; the fixed
    // name covers an empty list.
    const QString program = arguments.isEmpty() ? QStringLiteral("Tavix-2xAnalog")
                                                : QFileInfo(arguments.constFirst()).fileName();
    // For example, the message "Unexpected argument 'x'." from program "tavix" becomes "tavix:
    // Unexpected argument 'x'.\nTry 'tavix --help' for the options.\n".
    const auto error = [&program](const QString &message) {
        return CommandLine{CommandLine::Action::Error, std::nullopt,
                           QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, message)};
    };

    if (!parser.parse(arguments))
        return error(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return error(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    // "--lang=" or a value of only blanks still counts as set, so it is rejected here rather than
    // starting with an empty code.
    if (parser.isSet(lang) && parser.value(lang).trimmed().isEmpty())
        return error(QStringLiteral("The language option needs a code, for example --lang=en."));
    // Help is checked before version, so giving both prints only the help.
    if (parser.isSet(help))
        return {CommandLine::Action::Help, std::nullopt, parser.helpText()};
    if (parser.isSet(version))
        return {CommandLine::Action::Version, std::nullopt,
                QStringLiteral("Tavix-2xAnalog %1\n").arg(ReadFileVersion())};
    // Reached only without faults, help or version; language stays empty unless --lang was given.
    CommandLine start;
    if (parser.isSet(lang))
        start.language = parser.value(lang);
    return start;
}

} // namespace tavix
