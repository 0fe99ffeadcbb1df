#pragma once

#include <QString>

namespace tavix {

// The "FileVersion" text of the program's own version resource ("1.0.0.8").
// On Windows it is read from the executable; elsewhere, and should the
// resource be unreadable, the same value compiled in from the build.
QString ReadFileVersion();

#ifdef Q_OS_WIN
// The "FileVersion" text of the version resource of the program file at
// `path`; empty when it has none.
QString fileVersionOf(const QString &path);
#endif

} // namespace tavix
