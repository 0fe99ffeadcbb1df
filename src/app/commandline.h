#pragma once

// The program's command line: --help, --version and the start language
// (-l CODE, --lang CODE, --lang=CODE). Read before any window exists, with
// no display needed. Qt's own options (-platform, -style, ...) pass unread:
// QApplication takes them out of the arguments afterwards.

#include <QString>
#include <QStringList>

#include <optional>

namespace tavix {

// Exit code of a command line the program does not understand.
inline constexpr int CommandLineErrorExit = 2;

struct CommandLine
{
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    // Start: the language code given, if any.
    std::optional<QString> language;
    // Help, Version: the text for standard output; Error: the message for
    // standard error. Each ends with a line break.
    QString text;
};

// arguments[0] is the program. Faults win over --help and --version, so a
// mistyped option is never answered as if it were not there.
CommandLine parseCommandLine(const QStringList &arguments);

} // namespace tavix
