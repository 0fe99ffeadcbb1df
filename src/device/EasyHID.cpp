#include "device/EasyHID.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>

namespace tavix::device {

namespace {

// How long the stopping thread sleeps between deliveries of pending hand-overs.
constexpr int StopPollMs = 5;
// hid_get_*_string buffer, in wide characters.
constexpr std::size_t StringLength = 255;

} // namespace

// ---------------------------------------------------------------------------
// Reader thread

TUsbHidBackgroundThread::TUsbHidBackgroundThread(HidPort &port, TEasyHID &owner)
    : m_port(port), m_owner(owner)
{
}

TUsbHidBackgroundThread::~TUsbHidBackgroundThread()
{
    // The owner frees a reader only after it has ended; waiting here for one
    // blocked in a hand-over would never return.
    Q_ASSERT(!isRunning());
}

void TUsbHidBackgroundThread::requestStop()
{
    requestInterruption();
    QMutexLocker lock(&m_mutex);
    m_wake.wakeAll();
}

bool TUsbHidBackgroundThread::pause(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&m_mutex);
    while (!isInterruptionRequested() && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !isInterruptionRequested();
}

bool TUsbHidBackgroundThread::notify(Notification notification)
{
    Q_ASSERT_X(QThread::currentThread() != m_owner.thread(), "TUsbHidBackgroundThread::notify",
               "a blocking hand-over on the owner's own thread would wait for itself");

    QMutexLocker lock(&m_mutex);
    if (isInterruptionRequested())
        return false;
    m_callStarted = false;
    m_callDone = false;
    TEasyHID *owner = &m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, this, notification] { owner->deliver(*this, notification); },
        Qt::QueuedConnection);
    // A handler that stops the reader runs on the owner's thread while we wait
    // for it; it releases us so that we can end before it returns.
    while (!m_callDone && !(m_callStarted && isInterruptionRequested()))
        m_wake.wait(&m_mutex);
    return !isInterruptionRequested();
}

void TUsbHidBackgroundThread::beginCall()
{
    QMutexLocker lock(&m_mutex);
    m_callStarted = true;
}

void TUsbHidBackgroundThread::endCall()
{
    QMutexLocker lock(&m_mutex);
    m_callDone = true;
    m_wake.wakeAll();
}

void TUsbHidBackgroundThread::run()
{
    StatusText = QStringLiteral("easy HID USB Running... away");
    if (!notify(Notification::Status))
        return;
    PacketCount = 0;
    if (!pause(SearchPauseMs))
        return;
    // The owner starts out disconnected, even when the device is plugged in.
    if (!notify(Notification::Disconnected))
        return;

    HidHandle *handle = nullptr; // our copy of the owner's device handle
    while (!isInterruptionRequested()) {
        if (!handle) {
            if (!pause(SearchPauseMs))
                break;
            handle = m_port.open(VID, PID);
            if (!handle)
                continue;
            m_owner.adoptDevice(handle);
            StatusText = QStringLiteral("device is open, now going to read data from it");
            if (!notify(Notification::Status))
                break;
            StatusText = QStringLiteral("Manufacturer: ") + m_owner.deviceString(false);
            if (!notify(Notification::Status))
                break;
            StatusText = QStringLiteral("Product: ") + m_owner.deviceString(true);
            if (!notify(Notification::Status))
                break;
            if (!notify(Notification::Connected))
                break;
            continue;
        }

        const int n = m_port.readTimeout(handle, RecvBuffer.data(), RecvBuffer.size(), ReadTimeoutMs);
        ReadCount = n;
        if (n < 0) {
            StatusText = QStringLiteral("%1, %2 : Device link broken / unpluged").arg(PacketCount).arg(n);
            if (!notify(Notification::Status))
                break;
            if (!notify(Notification::Disconnected))
                break;
            m_owner.closeDevice();
            handle = nullptr;
        } else if (n == ReportLength) {
            ++PacketCount;
            if (!notify(Notification::Data))
                break;
            RecvString = QByteArray(reinterpret_cast<const char *>(RecvBuffer.data()), n);
            if (!notify(Notification::Text))
                break;
        } else if (n > 0) {
            QString text = QStringLiteral("%1, %2 : Read not ok").arg(PacketCount).arg(n);
            const int shown = std::min<int>(n, ReportLength);
            for (int i = 0; i < shown; ++i)
                text += QStringLiteral(" %1").arg(uint(RecvBuffer[i]), 2, 16, QLatin1Char('0')).toUpper();
            StatusText = text;
            if (!notify(Notification::Status))
                break;
        }
    }
    // A device still open is closed by the owner once this thread has ended.
}

// ---------------------------------------------------------------------------
// Component

TEasyHID::TEasyHID(HidPort &port, QObject *owner) : QObject(owner), m_port(port)
{
}

TEasyHID::~TEasyHID()
{
    Q_ASSERT_X(m_busy == 0, "TEasyHID::~TEasyHID", "destroyed from inside one of its own handlers");
    SwitchReadThread(false);
    closeDevice();
    m_retired.clear();
}

void TEasyHID::StartReadThread()
{
    SwitchReadThread(true);
}

void TEasyHID::SwitchReadThread(bool Enable)
{
    Q_ASSERT(QThread::currentThread() == thread());

    if (!Enable) {
        if (!stopReader())
            return;
        closeDevice();
        m_isConnected = false;
        emit OnConnectionEvent(false);
        return;
    }

    if (m_thread) {
        emit OnShowStatus(QStringLiteral("ReadThread läuft schon und wird erst beendet."));
        stopReader();
    }
    if (deviceOpen()) {
        emit OnShowStatus(QStringLiteral("EasyHIDDevice wird erst noch gekillt."));
        closeDevice();
    }
    emit OnShowStatus(QStringLiteral("ReadThread wird nun gestartet"));

    // A handler of the texts above may have started a reader of its own; only
    // one may run, and it must start without a device.
    stopReader();
    closeDevice();

    m_thread = std::make_unique<TUsbHidBackgroundThread>(m_port, *this);
    m_thread->VID = m_settings.VID();
    m_thread->PID = m_settings.PID();
    m_thread->start();
}

bool TEasyHID::stopReader()
{
    bool stopped = false;
    ++m_busy;
    while (m_thread) {
        TUsbHidBackgroundThread *reader = m_thread.get();
        reader->requestStop();
        // The reader may be waiting for us in a hand-over: keep running those
        // while we wait, or each thread would wait for the other.
        while (!reader->wait(QDeadlineTimer(StopPollMs)))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // A handler run meanwhile may already have stopped or replaced it.
        if (m_thread.get() == reader) {
            m_retired.push_back(std::move(m_thread));
            stopped = true;
        }
    }
    --m_busy;
    purgeRetired();
    return stopped;
}

void TEasyHID::purgeRetired()
{
    if (m_busy == 0)
        m_retired.clear();
}

void TEasyHID::deliver(TUsbHidBackgroundThread &reader, Notification notification)
{
    Q_ASSERT(QThread::currentThread() == thread());

    // Release the reader even if a handler throws.
    struct CallScope
    {
        TEasyHID &owner;
        TUsbHidBackgroundThread &reader;
        CallScope(TEasyHID &o, TUsbHidBackgroundThread &r) : owner(o), reader(r)
        {
            ++owner.m_busy;
            reader.beginCall();
        }
        ~CallScope()
        {
            reader.endCall();
            --owner.m_busy;
        }
    };

    {
        CallScope scope(*this, reader);
        switch (notification) {
        case Notification::Status:
            emit OnShowStatus(reader.StatusText);
            break;
        case Notification::Connected:
            m_isConnected = true;
            emit OnConnectionEvent(true);
            break;
        case Notification::Disconnected:
            m_isConnected = false;
            emit OnConnectionEvent(false);
            break;
        case Notification::Data:
            emit OnRecvData(reader.RecvBuffer.data(), reader.ReadCount);
            break;
        case Notification::Text:
            emit OnRecvText(reader.RecvString);
            break;
        }
    }
    purgeRetired();
}

qint64 TEasyHID::WriteReport(const quint8 *Buffer)
{
    const qint64 length = m_outputReportByteLength.load();
    QMutexLocker lock(&m_deviceLock);
    if (!m_deviceHandle || !Buffer || length <= 0)
        return -1;
    return m_port.write(m_deviceHandle, Buffer, static_cast<std::size_t>(length));
}

QString TEasyHID::ProductString()
{
    return deviceString(true);
}

bool TEasyHID::deviceOpen()
{
    QMutexLocker lock(&m_deviceLock);
    return m_deviceHandle != nullptr;
}

bool TEasyHID::closeDevice()
{
    QMutexLocker lock(&m_deviceLock);
    if (!m_deviceHandle)
        return false;
    m_port.close(m_deviceHandle);
    m_deviceHandle = nullptr;
    return true;
}

void TEasyHID::adoptDevice(HidHandle *handle)
{
    QMutexLocker lock(&m_deviceLock);
    Q_ASSERT(!m_deviceHandle);
    m_deviceHandle = handle;
}

QString TEasyHID::deviceString(bool product)
{
    wchar_t text[StringLength + 1] = {};
    QMutexLocker lock(&m_deviceLock);
    if (!m_deviceHandle)
        return QString();
    const int result = product ? m_port.getProductString(m_deviceHandle, text, StringLength)
                               : m_port.getManufacturerString(m_deviceHandle, text, StringLength);
    if (result < 0)
        return QString();
    text[StringLength] = L'\0';
    return QString::fromWCharArray(text);
}

} // namespace tavix::device
