#include "device/forcedoutputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tavix::device {

namespace {

namespace key {
constexpr QLatin1StringView Tenths("tenths");
constexpr QLatin1StringView Manufacturer("mfr");
constexpr QLatin1StringView Product("prod");
constexpr QLatin1StringView Serial("serial");
constexpr QLatin1StringView Since("since");
} // namespace key

// A note is a few hundred bytes; anything larger is not one of ours.
constexpr qint64 MaxNoteBytes = 64 * 1024;

} // namespace

ForcedOutputs::ForcedOutputs(QString notePath, Send send, QObject *parent)
    : QObject(parent), m_notePath(std::move(notePath)), m_send(std::move(send))
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_connected && matches(m_device))
            sendRelease(Release::Retried);
    });
    // What an earlier run left forced is released at the first chance.
    if (!m_notePath.isEmpty()) {
        m_forcing = readNote(m_notePath);
        if (m_forcing) {
            m_forcing->earlierRun = true;
            m_releaseWanted = true;
        }
    }
}

std::optional<ForcedOutputs::Forcing> ForcedOutputs::readNote(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    Forcing forcing;
    forcing.tenths = 0;
    // A note that cannot be read still says a current may be forced: the
    // release goes to whatever device comes next.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxNoteBytes)
        return forcing;
    const QJsonObject note = QJsonDocument::fromJson(file.readAll()).object();
    const int tenths = note.value(key::Tenths).toInt(-1);
    if (tenths >= 0 && tenths <= 255)
        forcing.tenths = quint8(tenths);
    forcing.device = {note.value(key::Manufacturer).toString(), note.value(key::Product).toString(),
                      note.value(key::Serial).toString()};
    forcing.since = QDateTime::fromString(note.value(key::Since).toString(), Qt::ISODate);
    return forcing;
}

void ForcedOutputs::writeNote()
{
    if (m_notePath.isEmpty() || !m_forcing)
        return;
    const QJsonObject note{{key::Tenths, int(m_forcing->tenths)},
                           {key::Manufacturer, m_forcing->device.manufacturer},
                           {key::Product, m_forcing->device.product},
                           {key::Serial, m_forcing->device.serial},
                           {key::Since, m_forcing->since.toOffsetFromUtc(m_forcing->since.offsetFromUtc())
                                            .toString(Qt::ISODate)}};
    QDir().mkpath(QFileInfo(m_notePath).path());
    // Replaced whole or not at all; a note that cannot be written costs only
    // the safety net of a crash, never the command.
    QSaveFile file(m_notePath);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(note).toJson(QJsonDocument::Compact) + '\n') && file.commit();
}

void ForcedOutputs::removeNote()
{
    if (!m_notePath.isEmpty())
        QFile::remove(m_notePath);
}

bool ForcedOutputs::matches(const DeviceIdentity &device) const
{
    if (!m_forcing)
        return true;
    const DeviceIdentity &forced = m_forcing->device;
    // An unreadable note names no device: any device gets the release.
    if (forced.isEmpty() || forced.isSameDevice(device))
        return true;
    // Without serial numbers devices of one type cannot be told apart; a
    // release where nothing is forced does no harm.
    return !forced.hasSerial() && !device.hasSerial() && forced.isSameType(device);
}

bool ForcedOutputs::forcedNow() const
{
    return m_forcing && m_connected && matches(m_device);
}

bool ForcedOutputs::force(quint8 tenths)
{
    if (!m_connected)
        return false;
    const std::optional<Forcing> before = m_forcing;
    const bool wantedBefore = m_releaseWanted;
    m_forcing = Forcing{tenths, m_device, QDateTime::currentDateTime(), false};
    m_releaseWanted = false;
    writeNote();
    if (m_send(wire::outputTest(tenths))) {
        m_retry.stop();
        emit changed();
        return true;
    }
    // Not sent: what was forced before is still on the outputs.
    m_forcing = before;
    m_releaseWanted = wantedBefore;
    if (m_forcing)
        writeNote();
    else
        removeNote();
    return false;
}

bool ForcedOutputs::release()
{
    if (!m_forcing) {
        // Nothing known forced ("Messwert" by hand): the command all the same.
        return m_connected && m_send(wire::outputRelease());
    }
    m_releaseWanted = true;
    if (!m_connected || !matches(m_device))
        return false; // owed to the device when it is back
    return sendRelease(Release::Sent);
}

bool ForcedOutputs::sendRelease(Release how)
{
    if (!m_send(wire::outputRelease())) {
        if (!m_retry.isActive())
            m_retry.start();
        return false;
    }
    m_retry.stop();
    const Forcing released = m_forcing.value_or(Forcing{});
    m_forcing.reset();
    m_releaseWanted = false;
    removeNote();
    emit changed();
    emit this->released(how, released);
    return true;
}

void ForcedOutputs::releaseBeforeExit()
{
    m_retry.stop();
    if (m_forcing && m_connected && matches(m_device) && m_send(wire::outputRelease())) {
        m_forcing.reset();
        m_releaseWanted = false;
        removeNote();
    }
}

void ForcedOutputs::deviceConnected(const DeviceIdentity &device)
{
    m_connected = true;
    m_device = device;
    if (m_forcing && m_releaseWanted && matches(device))
        sendRelease(m_forcing->earlierRun ? Release::Leftover : Release::OnReturn);
    emit changed();
}

void ForcedOutputs::deviceDisconnected()
{
    m_retry.stop();
    m_connected = false;
    // A device with its own supply keeps the current: it is released when back.
    if (m_forcing)
        m_releaseWanted = true;
    m_device = {};
    emit changed();
}

} // namespace tavix::device
