/*
 * Turns a device standing into one sentence in the user's language for the record, and formats
 * times for the record (short date) and for the print line (long date), both with 24-hour time.
 * standingText picks a message by the standing's kind and fills it in with recordTime; only
 * Written and Read can gain a clause about a later confirmation.
 */
#include "report/devicestanding.h"

#include "i18n/messages.h"

#include <QLocale>

namespace tavix::report {

using i18n::rs;

QString standingText(const device::DeviceKnowledge::Standing &standing)
{
    using Kind = device::DeviceKnowledge::Kind;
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
        // Confirmed returns at once, so its sentence never gets the confirmation clause;
        // NotOnDevice returns earlier still and carries no time.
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
