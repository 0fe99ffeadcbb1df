#pragma once

// The program after its command line: the application's settings and icon,
// the start language, the device port, the windows, until the program ends.
// main() runs it; the start-up benchmark runs it to the first picture.

#include <QString>

#include <optional>

class QApplication;

namespace tavix {

struct ProgramOptions
{
    std::optional<QString> language; // from the command line
    QString programDir;              // languages/ and reports/; empty: the program file's folder
    QString programName;             // catalogue names; empty: the program file's name
    bool quitWhenShown = false;      // end once the main window has been drawn
};

int runProgram(QApplication &application, const ProgramOptions &options);

} // namespace tavix
