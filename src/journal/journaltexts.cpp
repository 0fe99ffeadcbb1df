/*
 * Renders journal entries for people: checksum pairs, field changes, continuation notes,
 * loop-check summaries and record status, as screen text and as a CSV file. Field keys become
 * labels through compare where a key is known and are shown raw otherwise. journalCsv builds a
 * header row, then one row per record, using these same detail lines joined into one cell;
 * writeJournalCsv stores that document at a path.
 */
#include "journal/journaltexts.h"

#include "app/numbertext.h"
#include "app/safefile.h"
#include "compare/configfields.h"
#include "i18n/messages.h"
#include "tools/csv.h"
#include "loopcheck/loopcheck.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tavix::journal {

using i18n::rs;

namespace {

const QString Arrow = QStringLiteral(" → ");

// Scalars are wrapped in an array and the brackets stripped, so true gives "[true]" and then
// "true"; strings stay bare, and arrays and objects become compact JSON.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Numbers, true, false and null as JSON writes them inside an array.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(text.mid(1, text.size() - 2));
    }
}

} // namespace

QString deviceText(const JournalEntry &entry)
{
    return entry.device().text();
}

// An absent checksum shows as an en dash.
QString checksumText(const std::optional<quint16> &checksum)
{
    return checksum ? compare::checksumText(*checksum) : QStringLiteral("–");
}

// Empty when neither checksum exists; otherwise, for example, "0x1234 → –" when only the first is
// present.
QString checksumsText(const JournalEntry &entry)
{
    if (!entry.checksumBefore && !entry.checksumAfter)
        return QString();
    return checksumText(entry.checksumBefore) + Arrow + checksumText(entry.checksumAfter);
}

// A key that compare does not know is shown as it stands.
QString fieldLabelOf(const QString &key)
{
    const std::optional<compare::Field> field = compare::fieldFromKey(key);
    return field ? compare::fieldLabel(*field) : key;
}

QString changeText(const Change &change)
{
    return change.oldText + Arrow + change.newText;
}

QStringList loopCheckLines(const QJsonObject &loopCheck)
{
    // A check's own summary; keys it does not know are shown as they stand.
    QStringList lines = loopcheck::summaryLines(loopCheck);
    // Keys listed here are left to summaryLines; all other keys are appended as "key: value".
    static const QStringList known = {QStringLiteral("technician"), QStringLiteral("outcome"),
                                      QStringLiteral("tolerance"),  QStringLiteral("settling"),
                                      QStringLiteral("outputs"),    QStringLiteral("points")};
    for (auto it = loopCheck.begin(); it != loopCheck.end(); ++it) {
        if (!known.contains(it.key()))
            lines.append(it.key() + QStringLiteral(": ") + jsonText(it.value()));
    }
    return lines;
}

// A positive line names where the file broke, formatted without decimals; 0 means the whole file.
QString continuationText(const Continuation &c)
{
    if (c.line > 0)
        return rs("journal.rssetztfort").arg(c.file, formatNumber(double(c.line), 0));
    return rs("journal.rssetztfortdatei").arg(c.file);
}

// The order is: continuation, measuring point, changes, whole configuration, loop-check lines.
QStringList detailLines(const JournalEntry &entry)
{
    QStringList lines;
    if (entry.continues)
        lines.append(continuationText(*entry.continues));
    if (!entry.tag.isEmpty())
        lines.append(rs("journal.rsmessstelle") + QStringLiteral(": ") + entry.tag);
    for (const Change &c : entry.changes)
        lines.append(fieldLabelOf(c.field) + QStringLiteral(": ") + changeText(c));
    for (const Setting &s : entry.configuration)
        lines.append(fieldLabelOf(s.field) + QStringLiteral(": ") + s.text);
    lines.append(loopCheckLines(entry.loopCheck));
    return lines;
}

// A waiting record is marked first; a written record that is not trusted is marked as coming after
// a break. Otherwise the status is empty.
QString recordStatus(const JournalRecord &record)
{
    if (record.pending)
        return rs("journal.rswartet");
    if (!record.trusted)
        return rs("journal.rsnachbruch");
    return QString();
}

QByteArray journalCsv(const QList<JournalRecord> &records)
{
    // Unlike the screen, an absent checksum is an empty cell.
    const auto checksum = [](const std::optional<quint16> &c) { return c ? compare::checksumText(*c) : QString(); };

    QStringList csv;
    csv += tools::csvLine({rs("journal.rscsvzeit"), rs("journal.rscsvaktion"), rs("journal.rscsvhersteller"),
                 rs("journal.rscsvprodukt"), rs("journal.rscsvseriennummer"), rs("journal.rscsvbenutzer"), rs("journal.rscsvcomputer"),
                 rs("journal.rscsvvorher"), rs("journal.rscsvnachher"), rs("journal.rscsvdatei"), QStringLiteral("SHA-256"),
                 rs("journal.rscsvdetails"), rs("journal.rscsvjournal"), rs("journal.rscsvnr"), rs("journal.rscsvstatus")});
    // Only the file name of the journal is written, and a waiting record gets no number.
    for (const JournalRecord &r : records) {
        const JournalEntry &e = r.entry;
        // Numbers as every number the program stores: no grouping.
        csv += tools::csvLine({tools::isoDateTime(e.time), actionText(e.action), e.manufacturer, e.product, e.serial, e.user, e.computer,
                     checksum(e.checksumBefore), checksum(e.checksumAfter), e.path, e.sha256,
                     detailLines(e).join(QLatin1Char('\n')), QFileInfo(r.file).fileName(),
                     r.pending ? QString() : QString::number(e.sequence), recordStatus(r)});
    }
    return tools::csvDocument(csv);
}

// Returns writeFileSafely's result; a reason, if any, is filled in there.
bool writeJournalCsv(const QString &path, const QList<JournalRecord> &records, QString *reason)
{
    return writeFileSafely(path, journalCsv(records), reason);
}

} // namespace tavix::journal
