/*
 * Decides what each report from the device means for the waiting configuration transfer and for
 * the live display, and collects the protocol lines to log. receive dumps the report, classifies
 * it by answer type, and hands configuration answers to configAnswer and measurements to
 * measurementAnswer; each path returns a Reception that the caller acts on. The only state is
 * m_pending, which begin sets and abandon clears. A configuration answer is accepted only when the
 * Expectations row of the pending transfer names its type. Accepting or failing an answer clears
 * m_pending, so one answer ends one transfer.
 */
#include "device/transfersession.h"

#include "i18n/messages.h"
#include "tools/hexdump.h"

namespace tavix::device {

using i18n::rs;
using Action = Reception::Action;

namespace {

// Separates the parts of a failure text shown in the progress dialog.
constexpr QChar CarriageReturn(13);

// What each transfer waits for, and what its good answer does.
struct Expectation
{
    Transfer transfer;
    wire::AnswerType answer;
    Action onGoodAnswer;
};

// Read and Compare both wait for a ConfigRead answer and differ only in what a good one does. None
// has no row.
constexpr Expectation Expectations[] = {
    {Transfer::Write, wire::AnswerType::ConfigWritten, Action::FinishOk},
    {Transfer::Read, wire::AnswerType::ConfigRead, Action::ApplyBlock},
    {Transfer::Compare, wire::AnswerType::ConfigRead, Action::CompareBlock},
};

// Returns nullptr for Transfer::None, so while nothing is pending every configuration answer is
// refused.
const Expectation *expectationOf(Transfer transfer)
{
    for (const Expectation &e : Expectations) {
        if (e.transfer == transfer)
            return &e;
    }
    return nullptr;
}

QString hex4(unsigned value)
{
    // Keeps the low 16 bits as four upper-case digits: 0x1a gives "001A", and 0x12345 gives
    // "2345".
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QByteArrayView reportBytes(const quint8 *data, std::size_t from, std::size_t to)
{
    // `to` is inclusive: from 4 to 7 gives four bytes.
    return QByteArrayView(reinterpret_cast<const char *>(data) + from, qsizetype(to - from + 1));
}

QString resendText(const char *headlineKey)
{
    // The headline first, then the resend request on its own line.
    return rs(headlineKey) + CarriageReturn + rs("unit1.rserneutsenden");
}

} // namespace

QStringList commandLines(const wire::Report &command)
{
    // Without the report number, padded to 64 bytes.
    QByteArray asReceived(reinterpret_cast<const char *>(command.data()) + 2, int(command.size()) - 2);
    // Two zero bytes replace the two dropped at the front, so the dump keeps the report's length.
    asReceived.append(2, '\0');
    QStringList lines{QStringLiteral("Config:")};
    tools::HexDumpLines(asReceived, lines);
    lines.append(QStringLiteral("HEXS:") + tools::HexString(asReceived));
    return lines;
}

void TransferSession::fail(Reception &r, const QString &text)
{
    // configAnswer has already set the transfer before clearing m_pending. Error answers arrive
    // with None and take the pending transfer, which may itself be None.
    if (r.transfer == Transfer::None)
        r.transfer = m_pending;
    m_pending = Transfer::None;
    r.action = Action::FailTransfer;
    r.text = text;
}

Reception TransferSession::receive(const quint8 *report, const std::function<wire::Report()> &shownCommand)
{
    Reception r;
    // Every report is dumped first, whatever it turns out to be.
    tools::HexDumpLines(QByteArrayView(reinterpret_cast<const char *>(report), qsizetype(wire::ReportSize)), r.lines);

    const wire::AnswerType type = wire::answerType(report);
    switch (type) {
    // Error answers end whatever transfer is pending, a Compare included, and ask for a resend. If
    // nothing is pending, the Reception still says FailTransfer, with transfer None.
    case wire::AnswerType::CommunicationError:
        r.lines.append(rs("unit1.rskommunikationsfehler"));
        fail(r, resendText("unit1.rskommunikationsfehler"));
        break;
    case wire::AnswerType::ReceiverCrcError:
        r.lines.append(QStringLiteral("Übertragungsproblem / CRC Fehler auf der Empfängerseite"));
        fail(r, resendText("unit1.rscrc"));
        break;
    case wire::AnswerType::UnknownError:
        r.lines.append(QStringLiteral("Fehler unbekannt"));
        fail(r, resendText("unit1.rskommunikationsfehler"));
        break;
    case wire::AnswerType::ConfigWritten:
    case wire::AnswerType::ConfigRead:
        return configAnswer(report, type, std::move(r));
    case wire::AnswerType::Measurement:
        return measurementAnswer(report, shownCommand, std::move(r));
    case wire::AnswerType::NotAnswer:
    case wire::AnswerType::UnknownType:
        break; // the dump is all
    }
    return r;
}

Reception TransferSession::configAnswer(const quint8 *report, wire::AnswerType type, Reception r)
{
    const QString received = type == wire::AnswerType::ConfigWritten ? QStringLiteral("Config Senden empfangen")
                                                                     : QStringLiteral("Config lesen empfangen");
    const Expectation *expected = expectationOf(m_pending);
    if (!expected || expected->answer != type) {
        // A late answer of a transfer given up, or of one that was replaced:
        // it must neither finish the running transfer nor touch the settings.
        r.lines.append(received + QStringLiteral(": nicht erwartet, verworfen"));
        return r;
    }
    // The expectation is used up before the header checks, so a malformed but expected answer
    // still ends the wait, through fail below.
    r.transfer = m_pending;
    m_pending = Transfer::None;
    r.lines.append(received);

    const wire::ConfigAnswer answer = wire::parseConfigAnswer(report);
    // Length, device type and format version are checked in this order. The first one that differs
    // fails the transfer with its own text.
    if (answer.lengthByte == wire::ConfigAnswerLength) {
        r.lines.append(QStringLiteral("Länge OK"));
    } else {
        const QString text =
            QStringLiteral("Länge NOK: Erwartet %1, empfangen: %2").arg(wire::ConfigAnswerLength).arg(answer.lengthByte);
        r.lines.append(text);
        fail(r, text);
        return r;
    }
    if (answer.deviceType == wire::DeviceType) {
        r.lines.append(QStringLiteral("Gerätetyp OK"));
    } else {
        r.lines.append(QStringLiteral("Gerätetyp NOK"));
        fail(r, rs("unit1.rsfalschemesszelle"));
        return r;
    }
    if (answer.formatVersion == wire::FormatVersion) {
        r.lines.append(QStringLiteral("Version OK"));
    } else {
        r.lines.append(QStringLiteral("Version NOK"));
        fail(r, rs("unit1.rsversionskonflikt"));
        return r;
    }

    // On a CRC failure, the lines show the expected value, the second stored copy (reads only),
    // the first stored copy, and the block with its CRC bytes in hex.
    if (!answer.crcOk) {
        r.lines.append(QStringLiteral("!!! CRC Fehler !!!"));
        r.lines.append(QStringLiteral("CRC Soll: ") + hex4(answer.expectedCrc));
        if (type == wire::AnswerType::ConfigRead)
            r.lines.append(QStringLiteral("CRC Empfangen2: ") + hex4(answer.receivedCrc2));
        r.lines.append(QStringLiteral("CRC Empfangen: ") + hex4(answer.receivedCrc));
        fail(r, rs("unit1.rscrc1") + CarriageReturn + rs("unit1.rscrc2") + hex4(answer.expectedCrc) + CarriageReturn
                    + rs("unit1.rscrc3") + hex4(answer.receivedCrc));
        r.lines.append(QStringLiteral("HEXS:")
                       + tools::HexString(reportBytes(report, wire::ConfigBlockOffset, wire::CrcOffset + 1)));
        return r;
    }

    // A confirmed write carries no block back; only reads go on to the block.
    if (expected->onGoodAnswer == Action::FinishOk) {
        r.action = Action::FinishOk;
        return r;
    }
    r.lines.append(QStringLiteral("CRC OK:"));
    const wire::ConfigBlock &block = answer.block;
    if (expected->onGoodAnswer == Action::CompareBlock) {
        // Shown as it is, also with a range the selector does not know.
        r.action = Action::CompareBlock;
        r.block = block;
        return r;
    }
    // A range the selector does not know would convert the switching points
    // with whatever range is shown: refuse the block instead.
    if (block.rangeIndex >= wire::RangeCount) {
        r.lines.append(QStringLiteral("Messbereich NOK: %1").arg(block.rangeIndex));
        fail(r, rs("unit1.rsmessbereichunbekannt") + QString::number(block.rangeIndex));
        return r;
    }
    r.action = Action::ApplyBlock;
    r.block = block;
    // The switching points are logged in device units as received, without conversion.
    const struct { qint32 value; const char *label; } points[] = {
        {block.redFrom, "LED rot min in 1/10 µS: "},
        {block.redTo, "LED rot max in 1/10 µS: "},
        {block.greenFrom, "LED gruen min in 1/10 µS: "},
        {block.greenTo, "LED gruen max in 1/10 µS: "},
    };
    for (const auto &point : points)
        r.lines.append(QString::fromUtf8(point.label) + QString::number(point.value));
    return r;
}

// Measurements never touch m_pending, so they can arrive while a transfer waits without affecting
// it.
Reception TransferSession::measurementAnswer(const quint8 *report, const std::function<wire::Report()> &shownCommand,
                                             Reception r)
{
    r.lines.append(QStringLiteral("Messdaten empfangen"));
    r.measurement = wire::parseMeasurementAnswer(report);
    const wire::MeasurementAnswer &answer = r.measurement;
    // Rejected stays the result until every header check passes, so each early return rejects the
    // measurement.
    r.action = Action::Rejected;
    if (answer.lengthByte != wire::MeasurementAnswerLength) {
        r.lines.append(QStringLiteral("Länge NOK: Erwartet %1, empfangen: %2")
                           .arg(wire::MeasurementAnswerLength)
                           .arg(answer.lengthByte));
        return r;
    }
    if (answer.deviceType != wire::DeviceType) {
        r.lines.append(QStringLiteral("Gerätetyp NOK"));
        return r;
    }
    if (answer.formatVersion != wire::FormatVersion) {
        r.lines.append(QStringLiteral("Version NOK"));
        return r;
    }

    // Called only here, after the header checks, so a broken measurement never builds a command.
    const wire::Report command = shownCommand();
    r.lines.append(commandLines(command));
    const quint16 shownCrc = wire::frameCrc(command);
    // The device reports the CRC of the configuration it holds, and it is compared with the CRC
    // field of the frame the shown settings would write. Example: shown 0x1A2B and received 0x1A2C
    // give Mismatch, with both values in the lines.
    if (shownCrc != answer.configCrc) {
        r.lines.append(QStringLiteral("CRC Empfangen: ") + hex4(answer.configCrc));
        r.lines.append(QStringLiteral("CRC Konfig: ") + hex4(shownCrc));
        r.action = Action::Mismatch;
        return r;
    }
    // On a match, the check value is logged under the same label.
    r.lines.append(QStringLiteral("CRC Empfangen: ") + hex4(answer.checkValue));
    r.action = Action::Sample;
    return r;
}

} // namespace tavix::device
