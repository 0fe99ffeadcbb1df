#pragma once

// The test current this program forced onto the analog outputs, and its
// release. A forced current in a running plant is dangerous, so no way out
// leaves one behind: a release that cannot be sent is tried again every
// second while the device is connected; a device unplugged while forced gets
// its release when it is back (one with its own supply kept the current);
// and a note on disk, written before the current is forced and removed once
// it is released, tells the next start what a run that ended abruptly (a
// crash, a power cut) left forced. Plain module: QtCore only.

#include "device/deviceidentity.h"
#include "device/wireformat.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace tavix::device {

class ForcedOutputs : public QObject
{
    Q_OBJECT

public:
    // Hands a command to the device; false when it was not sent.
    using Send = std::function<bool(const wire::Report &command)>;

    static constexpr int RetryMs = 1000;

    // A current forced on a device, as this program or an earlier run set it.
    struct Forcing
    {
        quint8 tenths = 0; // 0.1 mA
        DeviceIdentity device;
        QDateTime since;
        bool earlierRun = false; // found as a note at start

        double milliAmp() const { return tenths / 10.0; }
        friend bool operator==(const Forcing &, const Forcing &) = default;
    };

    // How a release went out.
    enum class Release {
        Sent,     // at once
        Retried,  // after it had failed
        OnReturn, // to a device that had gone while forced
        Leftover  // of a current an earlier run left forced
    };
    Q_ENUM(Release)

    // The note is kept at notePath; empty: nothing outlives the program.
    ForcedOutputs(QString notePath, Send send, QObject *parent = nullptr);

    // Sends the output test to the connected device. The note is written
    // first, so an end right after still finds it. False when not sent; a
    // current forced before stays forced then.
    bool force(quint8 tenths);
    // Sends the release. False when it could not be sent: it is then tried
    // again every second, or when the device is back.
    bool release();
    // At the program's end: the release once more if one is owed, without a
    // retry; what cannot be sent stays in the note for the next start.
    void releaseBeforeExit();

    void deviceConnected(const DeviceIdentity &device);
    void deviceDisconnected();

    // What is forced as far as this program knows, on the device connected
    // or on one that went away.
    const std::optional<Forcing> &forcing() const { return m_forcing; }
    // Forced on the device that is connected now.
    bool forcedNow() const;
    // A release is owed: it failed and is retried, or waits for the device.
    bool releaseOwed() const { return m_forcing.has_value() && m_releaseWanted; }
    bool retrying() const { return m_retry.isActive(); }
    QString notePath() const { return m_notePath; }

    // The note at `path`, if one is there and readable.
    static std::optional<Forcing> readNote(const QString &path);

signals:
    // forcing() or forcedNow() changed.
    void changed();
    void released(tavix::device::ForcedOutputs::Release how, const tavix::device::ForcedOutputs::Forcing &what);

private:
    bool sendRelease(Release how);
    bool matches(const DeviceIdentity &device) const;
    void writeNote();
    void removeNote();

    QString m_notePath;
    Send m_send;
    std::optional<Forcing> m_forcing;
    bool m_releaseWanted = false; // asked for, or the device went away while forced
    bool m_connected = false;
    DeviceIdentity m_device;
    QTimer m_retry;
};

} // namespace tavix::device
