#include "report/devicestanding.h"

#include "i18n/messages.h"

#include <QLocale>

namespace tavix::report {

using i18n::rs;

void DeviceStanding::written(quint16 crc, const QDateTime &at)
{
    transferred(Kind::Written, crc, at);
}

void DeviceStanding::read(quint16 crc, const QDateTime &at)
{
    transferred(Kind::Read, crc, at);
}

void DeviceStanding::transferred(Kind kind, quint16 crc, const QDateTime &at)
{
    m_transfer = Note{kind, crc, at};
    // A measurement of another checksum tells of what the device held before.
    if (m_report && m_report->crc != crc)
        m_report.reset();
}

void DeviceStanding::reported(quint16 crc, const QDateTime &at)
{
    if (m_transfer && m_transfer->crc != crc)
        m_transfer.reset();
    m_report = Note{Kind::Confirmed, crc, at};
}

void DeviceStanding::deviceConnected()
{
    m_transfer.reset();
    m_report.reset();
}

DeviceStanding::Standing DeviceStanding::standingOf(quint16 screenCrc) const
{
    const bool confirmed = m_report && m_report->crc == screenCrc;
    if (m_transfer && m_transfer->crc == screenCrc) {
        Standing standing{m_transfer->kind, m_transfer->at, {}};
        if (confirmed && m_report->at >= m_transfer->at)
            standing.confirmedAt = m_report->at;
        return standing;
    }
    if (confirmed)
        return {Kind::Confirmed, m_report->at, {}};
    return {};
}

QString standingText(const DeviceStanding::Standing &standing)
{
    using Kind = DeviceStanding::Kind;
    QString text;
    switch (standing.kind) {
    case Kind::NotOnDevice:
        return rs("record.rsnichtaufgeraet");
    case Kind::Written:
        text = rs("record.rsgeschrieben").arg(recordTime(standing.at));
        break;
    case Kind::Read:
        text = rs("record.rsgelesen").arg(recordTime(standing.at));
        break;
    case Kind::Confirmed:
        return rs("record.rsbestaetigt").arg(recordTime(standing.at));
    }
    // The confirmation of the same day needs no second date.
    if (standing.confirmedAt.isValid() && standing.confirmedAt.date() == standing.at.date())
        text += rs("record.rsundbestaetigtum").arg(standing.confirmedAt.time().toString(QStringLiteral("HH:mm")));
    else if (standing.confirmedAt.isValid())
        text += rs("record.rsundbestaetigt").arg(recordTime(standing.confirmedAt));
    return text;
}

QString recordTime(const QDateTime &time)
{
    return QLocale::system().toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + time.time().toString(QStringLiteral("HH:mm"));
}

QString printTime(const QDateTime &time)
{
    return QLocale::system().toString(time.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + time.time().toString(QStringLiteral("HH:mm"));
}

} // namespace tavix::report
