#pragma once

// Writing a whole file so that a failed write never destroys the previous
// file: the content goes to a temporary file beside it, which replaces the
// old file only when every byte was written.

#include <QByteArray>
#include <QString>

namespace tavix {

// False when the file could not be written; `reason` then holds the system's text.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *reason);

} // namespace tavix
