#pragma once

// The journal's entries as the user reads them, in the window and in the CSV
// export: UTF-8 with a byte order mark, ";" between fields, CR LF between
// lines, times in ISO 8601 with the offset, checksums as "0x1E05", the
// header in the user's language (the conventions of the live recording,
// src/live/csvrecording.h). Plain module: QtCore only.

#include "journal/journal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavix::journal {

// "Manufacturer Product"; empty without a device.
QString deviceText(const JournalEntry &entry);
// A checksum as "0x1E05"; "–" when not known.
QString checksumText(const std::optional<quint16> &checksum);
// "0x1E05 → 0x2A00".
QString checksumsText(const JournalEntry &entry);
// The label of a field key in the user's language; an unknown key as it stands.
QString fieldLabelOf(const QString &key);
// "alt → neu".
QString changeText(const Change &change);
// The loop check's values, one "name: value" a line.
QStringList loopCheckLines(const QJsonObject &loopCheck);
// Which file a new file's first entry continues, and why.
QString continuationText(const Continuation &continues);
// "Messbereich: 5.000µS → 2.000µS", the whole configuration, the loop check
// and what the entry continues, one a line.
QStringList detailLines(const JournalEntry &entry);
// Empty for an entry in the chain; else why it is not.
QString recordStatus(const JournalRecord &record);

// The whole export: byte order mark, header, one line per record in the
// order given.
QByteArray journalCsv(const QList<JournalRecord> &records);
// Writes it so that a failed write never destroys a file that was there.
bool writeJournalCsv(const QString &path, const QList<JournalRecord> &records, QString *reason);

} // namespace tavix::journal
