#include "report/reportvariables.h"

#include "app/numbertext.h"
#include "i18n/messages.h"

namespace tavix::report {

namespace {

QString sourceText(int index, const ReportControls &c)
{
    return index == 0 ? c.sourceConductivity : c.sourceTemperature;
}

QString signalText(int index)
{
    return index == 0 ? QStringLiteral("0..20mA") : QStringLiteral("4..20mA");
}

} // namespace

QStringList variableNames()
{
    return {QStringLiteral("Gereat"),        QStringLiteral("Caption"),       QStringLiteral("Filename"),
            QStringLiteral("Version"),       QStringLiteral("MBAW"),          QStringLiteral("ZK"),
            QStringLiteral("ZK Abgl"),       QStringLiteral("TkNatLin"),      QStringLiteral("RefTemp"),
            QStringLiteral("LED_gruen_min"), QStringLiteral("LED_gruen_max"), QStringLiteral("LED_rot_min"),
            QStringLiteral("LED_rot_max"),   QStringLiteral("ANALQuelle"),    QStringLiteral("ANALSignal"),
            QStringLiteral("ANALQuelle2"),   QStringLiteral("ANALSignal2")};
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
    if (name == u"MBAW")
        return QStringLiteral("0..") + QString::number(c.fullScale) + c.unitText;
    if (name == u"ZK")
        return cellConstant;
    if (name == u"ZK Abgl")
        return formatGeneral(c.cellConstantAdjust) + QLatin1Char('%');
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
    return QStringLiteral("Var n/f:\"") + name + QLatin1Char('"');
}

QString variableDescription(const QString &name)
{
    using tavix::i18n::rs;
    if (name == u"Gereat")
        return rs("unit1.rsvargereat");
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
    if (name == u"ANALQuelle" || name == u"ANALQuelle2")
        return rs("unit1.rsvarquelle").arg(name.endsWith(u'2') ? 2 : 1);
    if (name == u"ANALSignal" || name == u"ANALSignal2")
        return rs("unit1.rsvarsignal").arg(name.endsWith(u'2') ? 2 : 1);
    return {};
}

bool isCrossedVariable(const QString &name)
{
    return name.startsWith(u"LED_gruen_") || name.startsWith(u"LED_rot_");
}

bool isPathVariable(const QString &name)
{
    return name == u"Caption" || name == u"Filename";
}

} // namespace tavix::report
