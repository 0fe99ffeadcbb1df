#include "app/safefile.h"

#include <QSaveFile>

namespace tavix {

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *reason)
{
    const auto failed = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    QSaveFile file(path);
    // Unbuffered, with every short write seen here: a write cut short while
    // flushing a buffer (a full disk) is not noticed by commit(), which would
    // then put the truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            const QString text = file.errorString();
            file.cancelWriting();
            file.commit(); // removes the temporary file; the old file stays
            return failed(text);
        }
        written += count;
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

} // namespace tavix
