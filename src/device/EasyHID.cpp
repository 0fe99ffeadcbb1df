/*
 * Implements the reader thread and the component that owns it. The reader's run loop opens the
 * device by vendor and product ID, hands the handle to the component, reads reports with a timeout
 * and reports each event through notify, which queues a deliverPosted call and blocks until the
 * owner's thread has emitted the matching signal. Stopping goes through requestStop and
 * stopReader, which keeps delivering queued calls while waiting so neither thread waits on the
 * other. Ended readers are parked in m_retired until no handler or stop wait is active, and
 * m_deviceLock serialises writing, string queries, adopting and closing.
 */
#include "device/EasyHID.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>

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
    : m_port(port), m_owner(owner), m_ownerThread(std::this_thread::get_id())
{
}

TUsbHidBackgroundThread::~TUsbHidBackgroundThread()
{
    // The owner frees a reader only after it has ended; joining one blocked
    // in a hand-over would never return.
    if (!m_thread.joinable())
        return;
    [[maybe_unused]] bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        ended = m_finished;
    }
    // In release builds the assertion vanishes and ended is unused, hence the attribute.
    Q_ASSERT(ended);
    m_thread.join();
}

void TUsbHidBackgroundThread::start()
{
    Q_ASSERT(!m_thread.joinable());
    // After run returns, whichever way, m_finished is set under the mutex and every waiter is
    // woken, which is what waitFinished and the destructor check.
    m_thread = std::thread([this] {
        run();
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_wake.notify_all();
    });
}

bool TUsbHidBackgroundThread::waitFinished(int milliseconds)
{
    {
        std::unique_lock lock(m_mutex);
        // Shares the condition variable used by notify and pause; the predicate covers spurious
        // wake-ups. On timeout nothing is joined, so the caller can keep delivering hand-overs
        // between tries.
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_finished; }))
            return false;
    }
    // joinable guards a second call, where join would throw.
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void TUsbHidBackgroundThread::requestStop()
{
    std::lock_guard lock(m_mutex);
    // Setting the flag under the mutex ensures a waiter that just checked its predicate cannot
    // miss this notify.
    m_stopRequested = true;
    m_wake.notify_all();
}

bool TUsbHidBackgroundThread::pause(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    // Returns early once a stop is requested; a plain timeout returns true.
    m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopRequested(); });
    return !stopRequested();
}

bool TUsbHidBackgroundThread::notify(Notification notification)
{
    Q_ASSERT_X(std::this_thread::get_id() != m_ownerThread, "TUsbHidBackgroundThread::notify",
               "a blocking hand-over on the owner's own thread would wait for itself");

    std::unique_lock lock(m_mutex);
    // Checked under the mutex, so after a stop no new delivery is posted.
    if (stopRequested())
        return false;
    // The flags are reset for each hand-over; beginCall sets m_callStarted and endCall sets
    // m_callDone.
    m_posted = notification;
    m_callStarted = false;
    m_callDone = false;
    // Posting is a queued call and does not block; beginCall locks the same mutex, so the owner
    // cannot take the notification before wait releases it.
    m_owner.postDelivery();
    // A handler that stops the reader runs on the owner's thread while we wait
    // for it; it releases us so that we can end before it returns.
    m_wake.wait(lock, [this] { return m_callDone || (m_callStarted && stopRequested()); });
    // False when released by a stop, so run ends instead of reporting further.
    return !stopRequested();
}

std::optional<TUsbHidBackgroundThread::Notification> TUsbHidBackgroundThread::beginCall()
{
    std::lock_guard lock(m_mutex);
    // Taking and clearing m_posted means a second queued delivery for the same hand-over finds
    // nothing.
    const std::optional<Notification> posted = m_posted;
    m_posted.reset();
    // m_callStarted is true only when a handler will run, which lets requestStop release a notify
    // whose handler is already running.
    m_callStarted = posted.has_value();
    return posted;
}

void TUsbHidBackgroundThread::endCall()
{
    std::lock_guard lock(m_mutex);
    m_callDone = true;
    m_wake.notify_all();
}

void TUsbHidBackgroundThread::run()
{
    // Every later step checks the result of notify or pause and leaves run once a stop was
    // requested.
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
    while (!stopRequested()) {
        if (!handle) {
            if (!pause(SearchPauseMs))
                break;
            // A failed open leaves handle null; the loop pauses SearchPauseMs and tries again
            // until stopped.
            handle = m_port.open(VID, PID);
            if (!handle)
                continue;
            // Adopted before any notification, so the string queries below and WriteReport in
            // handlers see the device.
            m_owner.adoptDevice(handle);
            StatusText = QStringLiteral("device is open, now going to read data from it");
            if (!notify(Notification::Status))
                break;
            StatusText = QStringLiteral("Manufacturer: ") + m_owner.deviceString(TEasyHID::DeviceString::Manufacturer);
            if (!notify(Notification::Status))
                break;
            StatusText = QStringLiteral("Product: ") + m_owner.deviceString(TEasyHID::DeviceString::Product);
            if (!notify(Notification::Status))
                break;
            if (const std::string note = m_port.protocolNote(handle); !note.empty()) {
                StatusText = QString::fromStdString(note);
                if (!notify(Notification::Status))
                    break;
            }
            if (!notify(Notification::Connected))
                break;
            continue;
        }

        // Reads outside m_deviceLock; the buffer holds ReportLength bytes.
        const int n = m_port.readTimeout(handle, RecvBuffer.data(), RecvBuffer.size(), ReadTimeoutMs);
        ReadCount = n;
        // A negative result means the link failed: report it, then close the owner's handle and go
        // back to searching.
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
    // Stopping first means no reader can adopt a new handle after closeDevice; retired readers are
    // freed last.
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

    // When no reader was ended, neither the device nor the connection state is touched.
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

    // The new reader copies VID and PID here, so changed USBSettings take effect only at the next
    // start.
    m_thread = std::make_unique<TUsbHidBackgroundThread>(m_port, *this);
    m_thread->VID = m_settings.VID();
    m_thread->PID = m_settings.PID();
    m_thread->start();
}

bool TEasyHID::stopReader()
{
    bool stopped = false;
    // Raised m_busy keeps retired readers alive while this loop runs, since a handler delivered
    // here may itself stop or replace readers.
    ++m_busy;
    // Loops because a handler run during the wait may have started another reader, which must be
    // stopped too.
    while (m_thread) {
        TUsbHidBackgroundThread *reader = m_thread.get();
        reader->requestStop();
        // The reader may be waiting for us in a hand-over: keep running those
        // while we wait, or each thread would wait for the other.
        while (!reader->waitFinished(StopPollMs))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // A handler run meanwhile may already have stopped or replaced it.
        if (m_thread.get() == reader) {
            // Parked rather than freed: this wait may run inside a handler whose CallScope still
            // refers to the reader.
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
    // Only at the outermost level, when nothing on the call stack can still refer to a retired
    // reader.
    if (m_busy == 0)
        m_retired.clear();
}

void TEasyHID::postDelivery()
{
    // Resolved once and checked, in place of a string-based invoke.
    static const QMetaMethod method =
        staticMetaObject.method(staticMetaObject.indexOfMethod("deliverPosted()"));
    Q_ASSERT(method.isValid());
    // Queued, so deliverPosted runs later on the component's thread.
    method.invoke(this, Qt::QueuedConnection);
}

void TEasyHID::deliverPosted()
{
    Q_ASSERT(QThread::currentThread() == thread());

    // Each reader's hand-overs have all run (or are running) before it ends,
    // and the reader is replaced only after it has ended: the poster is the
    // current reader.
    TUsbHidBackgroundThread *reader = m_thread.get();
    // Without a reader, or when the hand-over was already taken, the delivery does nothing.
    if (!reader)
        return;
    const std::optional<Notification> notification = reader->beginCall();
    if (!notification)
        return;

    // Release the reader even if a handler throws.
    struct CallScope
    {
        TEasyHID &owner;
        TUsbHidBackgroundThread &reader;
        // m_busy stays raised while the signal runs, so a handler that stops this reader only
        // retires it and the reader outlives endCall.
        CallScope(TEasyHID &o, TUsbHidBackgroundThread &r) : owner(o), reader(r) { ++owner.m_busy; }
        ~CallScope()
        {
            reader.endCall();
            --owner.m_busy;
        }
    };

    {
        CallScope scope(*this, *reader);
        switch (*notification) {
        case Notification::Status:
            emit OnShowStatus(reader->StatusText);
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
            // Points into the reader's buffer, valid only while the reader waits in notify.
            emit OnRecvData(reader->RecvBuffer.data(), reader->ReadCount);
            break;
        case Notification::Text:
            emit OnRecvText(reader->RecvString);
            break;
        }
    }
    // Frees readers retired during the handler once no outer call still uses them.
    purgeRetired();
}

qint64 TEasyHID::WriteReport(const quint8 *Buffer)
{
    // The length is read before the lock; zero or a negative length returns -1 like a missing
    // device.
    const qint64 length = m_outputReportByteLength.load();
    std::lock_guard lock(m_deviceLock);
    if (!m_deviceHandle || !Buffer || length <= 0)
        return -1;
    return m_port.write(m_deviceHandle, Buffer, static_cast<std::size_t>(length));
}

QString TEasyHID::ProductString()
{
    return deviceString(DeviceString::Product);
}

QString TEasyHID::ManufacturerString()
{
    return deviceString(DeviceString::Manufacturer);
}

// Whitespace around the reported serial number is removed.
QString TEasyHID::SerialNumberString()
{
    return deviceString(DeviceString::SerialNumber).trimmed();
}

bool TEasyHID::deviceOpen()
{
    std::lock_guard lock(m_deviceLock);
    return m_deviceHandle != nullptr;
}

bool TEasyHID::closeDevice()
{
    std::lock_guard lock(m_deviceLock);
    if (!m_deviceHandle)
        return false;
    // Closing under the lock means WriteReport and the string queries never use a handle being
    // closed.
    m_port.close(m_deviceHandle);
    m_deviceHandle = nullptr;
    return true;
}

void TEasyHID::adoptDevice(HidHandle *handle)
{
    std::lock_guard lock(m_deviceLock);
    // SwitchReadThread closes any device before starting a reader, and a reader adopts again only
    // after closeDevice, so at most one handle is held.
    Q_ASSERT(!m_deviceHandle);
    m_deviceHandle = handle;
}

QString TEasyHID::deviceString(DeviceString which)
{
    // One slot more than passed to the port keeps the text terminated even when all StringLength
    // characters are filled.
    wchar_t text[StringLength + 1] = {};
    std::lock_guard lock(m_deviceLock);
    if (!m_deviceHandle)
        return QString();
    // -1 remains only for an unlisted value, which then returns an empty string.
    int result = -1;
    switch (which) {
    case DeviceString::Manufacturer:
        result = m_port.getManufacturerString(m_deviceHandle, text, StringLength);
        break;
    case DeviceString::Product:
        result = m_port.getProductString(m_deviceHandle, text, StringLength);
        break;
    case DeviceString::SerialNumber:
        result = m_port.getSerialNumberString(m_deviceHandle, text, StringLength);
        break;
    }
    if (result < 0)
        return QString();
    text[StringLength] = L'\0';
    return QString::fromWCharArray(text);
}

} // namespace tavix::device
