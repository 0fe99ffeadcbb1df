#pragma once

// Questions and messages to the user, the same in every window: a file to
// open or save, whether to replace a file, a yes-or-cancel question, a
// message. Each window holds one set; its standard answers are the dialogs,
// with the program's own button texts (the standard ones would stay English),
// and a test or a fuzz target replaces the ones it answers itself.

#include <QString>

#include <functional>

class QWidget;

namespace tavix {

struct FileQuestion
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString caption;
    QString suggestion; // path or folder the dialog starts with
    QString filter;     // e.g. "Konfigurationsdatei (*.qob)"
};

struct Prompts
{
    // A path, or empty when the user cancelled. Saving never asks about
    // replacing a file: askOverwrite does, once the extension is added.
    std::function<QString(const FileQuestion &question)> askFilePath = {};
    // Asked before an existing file is replaced: replace it?
    std::function<bool(const QString &path)> askOverwrite = {};
    // A question answered with `yes` or "Abbrechen".
    std::function<bool(const QString &question, const QString &yes)> confirm = {};
    std::function<void(const QString &text)> showMessage = {};

    // The dialogs, over `parent`.
    static Prompts standard(QWidget *parent);
    // Takes the answers `answers` gives, keeps the others.
    void replace(const Prompts &answers);
};

} // namespace tavix
