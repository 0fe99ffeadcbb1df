/*
 * Turns a snapshot of the main window's controls into the text printed for each template variable,
 * and gives the name lists and descriptions that the designer shows. variableValue first tests the
 * configuration names. It then passes any other name to recordValue for the commissioning-record
 * names, and for a name neither knows it returns a visible marker. variableDescription follows the
 * same order, and for the record names it uses the RecordVariables table, whose order is also the
 * order recordVariableNames lists. No state is kept: every function reads only the ReportControls
 * it is handed, apart from suggestedPdfName, which builds a file name from a base and a date.
 */
#include "report/reportvariables.h"

#include "app/numbertext.h"
#include "report/devicestanding.h"
#include "i18n/messages.h"

namespace tavix::report {

namespace {

// Index 0 picks the conductivity text; every other index, including -1 for no selection, gives the
// temperature text.
QString sourceText(int index, const ReportControls &c)
{
    return index == 0 ? c.sourceConductivity : c.sourceTemperature;
}

// As in sourceText, only index 0 gives 0..20mA, so -1 (no selection) prints 4..20mA.
QString signalText(int index)
{
    return index == 0 ? QStringLiteral("0..20mA") : QStringLiteral("4..20mA");
}

// The full scale as the range selector writes it ("5.000"), with the unit
// per cm.
QString fullScaleText(const ReportControls &c)
{
    // With rangeText "5.000µS" and unit "µS" the unit is chopped, giving "5.000 µS/cm". If the
    // unit is empty or is not at the end of rangeText, the integer fullScale is used instead, e.g.
    // 5000 with unit "µS" gives "5000 µS/cm".
    QString number = c.rangeText;
    if (c.unitText.isEmpty() || !number.endsWith(c.unitText))
        number = QString::number(c.fullScale);
    else
        number.chop(c.unitText.size());
    return number.trimmed() + QLatin1Char(' ') + c.unitText + QStringLiteral("/cm");
}

// "4 mA = 0 µS/cm, 20 mA = 5.000 µS/cm"; the temperature spans 0 to 100 °C.
QString scaleText(int source, int signal, const ReportControls &c)
{
    // Any signal other than 0, including -1, starts the scale at 4 mA.
    const QString low = signal == 0 ? QStringLiteral("0 mA = ") : QStringLiteral("4 mA = ");
    if (source != 0)
        return low + QStringLiteral("0 °C, 20 mA = 100 °C");
    return low + QStringLiteral("0 ") + c.unitText + QStringLiteral("/cm, 20 mA = ") + fullScaleText(c);
}

// zk001 is tested before zk01, so when both are set "0,01" wins. When neither is set the result is
// "1", whatever zk1 holds.
QString cellConstantWritten(const ReportControls &c)
{
    if (c.zk001)
        return QStringLiteral("0,01 cm⁻¹");
    if (c.zk01)
        return QStringLiteral("0,1 cm⁻¹");
    return QStringLiteral("1 cm⁻¹");
}

QString usbDevice(const ReportControls &c)
{
    // Without a connection there is no device to name, so the message stands in place of the
    // device text.
    if (!c.connected)
        return tavix::i18n::rs("record.rsnichtverbunden");
    // Without a serial number, records of devices of one type cannot be told
    // apart; the paper says so.
    if (!c.usbDevice.hasSerial())
        return c.usbDevice.text() + QLatin1Char(' ') + tavix::i18n::rs("record.rsohneseriennummer");
    return c.usbDevice.text();
}

// Only the first 16 hex characters are printed. When the screen no longer matches the file, they
// are wrapped in the changed-file message.
QString fileHash(const ReportControls &c)
{
    using tavix::i18n::rs;
    if (c.fileSha256.isEmpty())
        return rs("record.rskeinedatei");
    const QString shown = c.fileSha256.left(16);
    return c.fileMatchesScreen ? shown : rs("record.rsdateigeaendert").arg(shown);
}

QString loopCheckResult(const ReportControls &c)
{
    using tavix::i18n::rs;
    if (!c.connected)
        return rs("record.rsnichtverbunden");
    if (!c.loopCheck)
        return rs("record.rskeinschleifentest");
    // The result is built as "result · time", followed by " · " and the loop check's configuration
    // checksum when it has one. A further marker is added when that checksum differs from
    // configCrc, the checksum of the block as the screen now builds it.
    QString text = c.loopCheck->result + QStringLiteral(" · ") + recordTime(c.loopCheck->at);
    if (c.loopCheck->configCrc) {
        text += QStringLiteral(" · ") + rs("record.rsmitkonfig").arg(checksumText(*c.loopCheck->configCrc));
        if (*c.loopCheck->configCrc != c.configCrc)
            text += QStringLiteral(" ") + rs("record.rsandere");
    }
    return text;
}

// The record's variables and what each prints, for the designer's list.
struct RecordVariable
{
    // Stored as a view of a UTF-16 literal so that the table can be constexpr; recordVariableNames
    // turns each view into a QString.
    QStringView name;
    const char *description;
};
// Both _Skala entries share one description key; variableDescription fills in the output number 1
// or 2.
constexpr RecordVariable RecordVariables[] = {
    {u"Druckdatum", "record.rsvardruckdatum"},
    {u"USB_Geraet", "record.rsvarusbgeraet"},
    {u"Konfig_CRC", "record.rsvarkonfigcrc"},
    {u"Konfig_Stand", "record.rsvarkonfigstand"},
    {u"Datei_SHA256", "record.rsvardateisha256"},
    {u"Journal_Stand", "record.rsvarjournalstand"},
    {u"Messbereich", "record.rsvarmessbereich"},
    {u"Zellkonstante", "record.rsvarzellkonstante"},
    {u"Temperaturkompensation", "record.rsvartk"},
    {u"Analog1_Skala", "record.rsvarskala"},
    {u"Analog2_Skala", "record.rsvarskala"},
    {u"Schleifentest", "record.rsvarschleifentest"},
    {u"Schleifentest_Tabelle", "record.rsvarschleifentesttabelle"},
};

// The variables of the commissioning record; empty for another name.
std::optional<QString> recordValue(const QString &name, const ReportControls &c)
{
    using tavix::i18n::rs;
    if (name == u"Druckdatum")
        return printTime(c.printedAt);
    if (name == u"USB_Geraet")
        return usbDevice(c);
    if (name == u"Konfig_CRC")
        return checksumText(c.configCrc);
    if (name == u"Konfig_Stand")
        return standingText(c.standing);
    if (name == u"Datei_SHA256")
        return fileHash(c);
    if (name == u"Journal_Stand")
        return c.journalStand.isEmpty() ? rs("record.rskeinjournal") : c.journalStand;
    if (name == u"Messbereich")
        return QStringLiteral("0 … ") + fullScaleText(c);
    if (name == u"Zellkonstante")
        return cellConstantWritten(c);
    if (name == u"Temperaturkompensation")
        return c.compNatural ? rs("record.rstknat") : rs("record.rstklin").arg(c.linearCoefficient);
    if (name == u"Analog1_Skala")
        return scaleText(c.analog1Source, c.analog1Signal, c);
    if (name == u"Analog2_Skala")
        return scaleText(c.analog2Source, c.analog2Signal, c);
    if (name == u"Schleifentest")
        return loopCheckResult(c);
    // The table prints only while connected and with a loop check present; otherwise it is empty.
    // Its lines are joined with line feeds.
    if (name == u"Schleifentest_Tabelle")
        return c.connected && c.loopCheck ? c.loopCheck->table.join(QLatin1Char('\n')) : QString();
    return std::nullopt;
}

} // namespace

// The names are returned in table order.
QStringList recordVariableNames()
{
    QStringList names;
    for (const RecordVariable &v : RecordVariables)
        names.append(v.name.toString());
    return names;
}

QStringList variableNames()
{
    // The configuration names come first, then the record names, matching the order in which
    // variableValue tests them.
    return QStringList{QStringLiteral("Gereat"),        QStringLiteral("Caption"),       QStringLiteral("Filename"),
            QStringLiteral("Version"),       QStringLiteral("MBAW"),          QStringLiteral("ZK"),
            QStringLiteral("ZK Abgl"),       QStringLiteral("TkNatLin"),      QStringLiteral("RefTemp"),
            QStringLiteral("LED_gruen_min"), QStringLiteral("LED_gruen_max"), QStringLiteral("LED_rot_min"),
            QStringLiteral("LED_rot_max"),   QStringLiteral("ANALQuelle"),    QStringLiteral("ANALSignal"),
            QStringLiteral("ANALQuelle2"),   QStringLiteral("ANALSignal2")}
        + recordVariableNames();
}

QString variableValue(const QString &name, const ReportControls &c)
{
    // The last selected button wins, as the buttons are tested in this order.
    QString cellConstant = QStringLiteral("1");
    if (c.zk01)
        cellConstant = QStringLiteral("01");
    if (c.zk001)
        cellConstant = QStringLiteral("001");

    if (name == u"Gereat")
        return c.deviceName;
    if (name == u"Caption" || name == u"Filename")
        return c.currentFileName;
    if (name == u"Version")
        return c.version;
    // Unlike Messbereich, this uses the integer fullScale with the unit attached directly and no
    // "/cm", e.g. "0..5000µS".
    if (name == u"MBAW")
        return QStringLiteral("0..") + QString::number(c.fullScale) + c.unitText;
    if (name == u"ZK")
        return cellConstant;
    if (name == u"ZK Abgl")
        return formatGeneral(c.cellConstantAdjust) + QLatin1Char('%');
    // The coefficient is used as displayed, e.g. "Lin 3,0%".
    if (name == u"TkNatLin")
        return c.compNatural ? QStringLiteral("Nat") : QStringLiteral("Lin ") + c.linearCoefficient + QLatin1Char('%');
    if (name == u"RefTemp")
        return c.ref20 ? QStringLiteral("20°") : QStringLiteral("25°");
    if (name == u"LED_gruen_min")
        return c.redMin + c.unitText;
    if (name == u"LED_gruen_max")
        return c.redMax + c.unitText;
    if (name == u"LED_rot_min")
        return c.greenMin + c.unitText;
    if (name == u"LED_rot_max")
        return c.greenMax + c.unitText;
    if (name == u"ANALQuelle")
        return sourceText(c.analog1Source, c);
    if (name == u"ANALSignal")
        return signalText(c.analog1Signal);
    if (name == u"ANALQuelle2")
        return sourceText(c.analog2Source, c);
    if (name == u"ANALSignal2")
        return signalText(c.analog2Signal);
    // A name that neither list knows, e.g. Datum, prints Var n/f:"Datum".
    if (const std::optional<QString> value = recordValue(name, c))
        return *value;
    return QStringLiteral("Var n/f:\"") + name + QLatin1Char('"');
}

QString variableDescription(const QString &name)
{
    using tavix::i18n::rs;
    if (name == u"Gereat")
        return rs("unit1.rsvargereat");
    // This covers both Caption and Filename, which share one description.
    if (isPathVariable(name))
        return rs("unit1.rsvardatei");
    if (name == u"Version")
        return rs("unit1.rsvarversion");
    if (name == u"MBAW")
        return rs("unit1.rsvarmbaw");
    if (name == u"ZK")
        return rs("unit1.rsvarzk");
    if (name == u"ZK Abgl")
        return rs("unit1.rsvarzkabgl");
    if (name == u"TkNatLin")
        return rs("unit1.rsvartk");
    if (name == u"RefTemp")
        return rs("unit1.rsvarreftemp");
    if (name == u"LED_gruen_min")
        return rs("unit1.rsvarledgruenmin");
    if (name == u"LED_gruen_max")
        return rs("unit1.rsvarledgruenmax");
    if (name == u"LED_rot_min")
        return rs("unit1.rsvarledrotmin");
    if (name == u"LED_rot_max")
        return rs("unit1.rsvarledrotmax");
    // The trailing '2' of the name picks output 2; the name without it picks output 1.
    if (name == u"ANALQuelle" || name == u"ANALQuelle2")
        return rs("unit1.rsvarquelle").arg(name.endsWith(u'2') ? 2 : 1);
    if (name == u"ANALSignal" || name == u"ANALSignal2")
        return rs("unit1.rsvarsignal").arg(name.endsWith(u'2') ? 2 : 1);
    for (const RecordVariable &v : RecordVariables) {
        // Analog2_Skala is given 2, and every other _Skala name 1. A record name not ending in
        // _Skala takes its description unchanged.
        if (name == v.name && name.endsWith(u"_Skala"))
            return rs(v.description).arg(name == u"Analog2_Skala" ? 2 : 1);
        if (name == v.name)
            return rs(v.description);
    }
    return {};
}

bool isCrossedVariable(const QString &name)
{
    // This is a prefix test, so any name starting with either prefix counts, even one that
    // variableValue does not answer.
    return name.startsWith(u"LED_gruen_") || name.startsWith(u"LED_rot_");
}

QString suggestedPdfName(const QString &base, const QDate &date)
{
    QString name;
    for (const QChar c : base) {
        // Control characters below 0x20 and the nine characters that Windows refuses in file names
        // each become "_".
        const bool forbidden = c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
        name += forbidden ? QLatin1Char('_') : c;
    }
    // Windows drops trailing dots and blanks; a name of dots is no name.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // Leading white space is dropped as well. For example, " a/b:c. " becomes "a_b_c", and the
    // date is then appended, giving "a_b_c_" plus the ISO date plus ".pdf".
    name = name.trimmed();
    // A base that was empty, or held only dots and blanks, falls back to a fixed name.
    if (name.isEmpty())
        name = QStringLiteral("Tavix");
    return name + QLatin1Char('_') + date.toString(Qt::ISODate) + QStringLiteral(".pdf");
}

bool isPathVariable(const QString &name)
{
    return name == u"Caption" || name == u"Filename";
}

} // namespace tavix::report
