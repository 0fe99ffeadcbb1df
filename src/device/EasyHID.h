#pragma once

// TEasyHID connects the tool to one USB HID device chosen by vendor and
// product ID. Its reader thread keeps searching for the device, reads its
// 64-byte input reports and hands every notification to the thread that owns
// the component (the user-interface thread) by a blocking hand-over: the
// reader waits until the handler has run. All handlers therefore run on the
// user-interface thread, one at a time. Commands are written from any thread
// with WriteReport. The component knows nothing about the report contents.
//
// All USB access goes through the HidPort seam; the component never calls
// init()/exit() of the port, the program does that once at start and end.

#include "device/hidport.h"
#include "device/wireformat.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavix::device {

class TEasyHID;

// Vendor and product ID the reader opens.
class TUSBSettings
{
    Q_GADGET
    Q_PROPERTY(quint16 VID READ VID WRITE setVID)
    Q_PROPERTY(quint16 PID READ PID WRITE setPID)

public:
    static constexpr quint16 DefaultVID = 0x04D8;
    static constexpr quint16 DefaultPID = 0x003F;

    quint16 VID() const { return m_vid; }
    void setVID(quint16 vid) { m_vid = vid; }
    quint16 PID() const { return m_pid; }
    void setPID(quint16 pid) { m_pid = pid; }

private:
    quint16 m_vid = DefaultVID;
    quint16 m_pid = DefaultPID;
};

// The reader thread of a TEasyHID. Created by the component without running
// (start() runs it), owned and freed by it; its notifications all point back
// into that component. A plain std::thread with standard mutex and condition
// variable, so every synchronisation is visible to ThreadSanitizer even with
// an uninstrumented Qt.
class TUsbHidBackgroundThread final
{
public:
    enum class Notification { Status, Connected, Disconnected, Data, Text };

    static constexpr int ReportLength = int(wire::ReportSize);
    static constexpr int SearchPauseMs = 200;
    static constexpr int ReadTimeoutMs = 100;

    TUsbHidBackgroundThread(HidPort &port, TEasyHID &owner);
    // Only after the thread has ended (or never started).
    ~TUsbHidBackgroundThread();
    TUsbHidBackgroundThread(const TUsbHidBackgroundThread &) = delete;
    TUsbHidBackgroundThread &operator=(const TUsbHidBackgroundThread &) = delete;

    // Written by the reader only; read on the owner's thread only inside the
    // hand-over that reports them, while the reader waits.
    std::array<quint8, ReportLength> RecvBuffer{};
    qint64 ReadCount = 0;
    quint16 VID = 0;
    quint16 PID = 0;
    qint32 PacketCount = 0; // complete reports since the thread started
    QString StatusText;
    QByteArray RecvString;

    void start();
    // Asks the reader to end and wakes it from a search pause, or from a
    // hand-over whose handler is already running on the owner's thread.
    void requestStop();
    bool stopRequested() const { return m_stopRequested.load(); }
    // Waits up to the given time for the reader to end; true (and joined) once it has.
    bool waitFinished(int milliseconds);

private:
    friend class TEasyHID;

    void run();
    bool notify(Notification notification); // false once asked to stop
    bool pause(int milliseconds);           // false once asked to stop
    // On the owner's thread: takes the posted notification, if any.
    std::optional<Notification> beginCall();
    void endCall();

    HidPort &m_port;
    TEasyHID &m_owner;
    std::thread::id m_ownerThread; // the thread its hand-overs go to

    std::mutex m_mutex; // guards the fields below and the waits
    std::condition_variable m_wake;
    std::atomic<bool> m_stopRequested{false};
    std::optional<Notification> m_posted; // hand-over waiting for the owner's thread
    bool m_callStarted = false;
    bool m_callDone = false;
    bool m_finished = false;
    std::thread m_thread;
};

class TEasyHID : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 OutputReportByteLength READ OutputReportByteLength WRITE setOutputReportByteLength)
    Q_PROPERTY(tavix::device::TUSBSettings USBSettings READ USBSettings WRITE setUSBSettings)
    Q_PROPERTY(QString About READ About CONSTANT)
    Q_PROPERTY(QString Version READ Version CONSTANT)
    Q_PROPERTY(bool IsConnected READ IsConnected)
    Q_PROPERTY(bool Active READ Active CONSTANT)

public:
    explicit TEasyHID(HidPort &port, QObject *owner = nullptr);
    // Stops the reader (raising OnConnectionEvent(false) if one ran) and
    // closes the device. Must not be called from inside one of its handlers.
    ~TEasyHID() override;

    TEasyHID(const TEasyHID &) = delete;
    TEasyHID &operator=(const TEasyHID &) = delete;

    qint64 OutputReportByteLength() const { return m_outputReportByteLength.load(); }
    void setOutputReportByteLength(qint64 length) { m_outputReportByteLength.store(length); }
    TUSBSettings &USBSettings() { return m_settings; }
    const TUSBSettings &USBSettings() const { return m_settings; }
    void setUSBSettings(const TUSBSettings &settings) { m_settings = settings; }
    QString About() const { return QString(); }
    QString Version() const { return QStringLiteral("0.01b"); }
    bool IsConnected() const { return m_isConnected; }
    bool Active() const { return false; }

    // SwitchReadThread(true).
    void StartReadThread();
    // true: (re)starts the reader, closing a device left open; false: stops it.
    // Call on the component's thread; handlers of the component may call it.
    void SwitchReadThread(bool Enable);
    // hid_write of OutputReportByteLength bytes from Buffer; -1 without a device.
    // Safe from any thread: never overlaps closing the device.
    qint64 WriteReport(const quint8 *Buffer);
    // The open device's product and manufacturer strings; empty without a device.
    QString ProductString();
    QString ManufacturerString();
    // Its USB serial number; empty without a device or when it reports none.
    QString SerialNumberString();

signals:
    void OnConnectionEvent(bool Connectstate);
    void OnShowStatus(const QString &Status);
    void OnError(const QString &Error); // declared for completeness, never emitted
    // Data stays valid only during the call.
    void OnRecvData(const quint8 *Data, qint64 Length);
    void OnRecvText(const QByteArray &RecvString);

private:
    friend class TUsbHidBackgroundThread;
    using Notification = TUsbHidBackgroundThread::Notification;

    // Queued by the reader for each hand-over; runs its notification on this
    // component's thread. The call carries no data: the notification waits in
    // the reader under its mutex, the one synchronisation between the threads.
    Q_INVOKABLE void deliverPosted();
    void postDelivery();
    // Ends the reader; true when this call ended one.
    bool stopReader();
    void purgeRetired();

    bool deviceOpen();
    bool closeDevice();
    // Used by the reader thread.
    void adoptDevice(HidHandle *handle);
    enum class DeviceString { Manufacturer, Product, SerialNumber };
    QString deviceString(DeviceString which);

    HidPort &m_port;
    TUSBSettings m_settings;
    std::atomic<qint64> m_outputReportByteLength{TUsbHidBackgroundThread::ReportLength};
    bool m_isConnected = false;

    // The device handle is shared with the reader. Writing, the string queries,
    // closing and replacing it are serialised here; reads run outside the lock.
    std::mutex m_deviceLock;
    HidHandle *m_deviceHandle = nullptr;

    std::unique_ptr<TUsbHidBackgroundThread> m_thread;
    // Ended readers whose hand-over may still be on the call stack; freed once
    // no hand-over or stop wait is in progress.
    std::vector<std::unique_ptr<TUsbHidBackgroundThread>> m_retired;
    int m_busy = 0;
};

} // namespace tavix::device
