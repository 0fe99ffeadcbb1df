/*
 * Forwards each HidPort call to the hidapi function of the same shape, casting the opaque
 * HidHandle to hid_device and back. Two calls add to hidapi: init keeps a readable reason when the
 * USB HID service fails to start, and open warns about a device that is listed but refuses to
 * open. A device that is simply absent stays quiet, and each distinct failure reason is warned
 * about only once.
 */
#include "device/hidapiport.h"

#include <QDebug>

#if __has_include(<hidapi.h>)
#include <hidapi.h>
#else
#include <hidapi/hidapi.h>
#endif

namespace tavix::device {

namespace {

// The only handles passed in are ones open returned, which are hid_device pointers cast the other
// way, so this cast recovers the original pointer.
hid_device *dev(HidHandle *handle)
{
    return reinterpret_cast<hid_device *>(handle);
}

// What the user can do about a device that is listed but cannot be opened.
QString openFailureAdvice()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("On Windows another program may have opened it for itself, or Windows is still "
                          "setting up its driver: close other programs that use the transmitter, then "
                          "unplug it and plug it in again.");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("On Linux the user needs access to its hidraw node: install "
                          "70-tavix-2xanalog.rules (see docs/linux-usb-access.md).");
#else
    return QStringLiteral("Another program may have opened it for itself: close other programs that use "
                          "the transmitter, then unplug it and plug it in again.");
#endif
}

} // namespace

int HidapiPort::init()
{
    const int result = hid_init();
    // Cleared first, so after a successful init the text is empty, as initError promises.
    m_initError.clear();
    if (result != 0) {
        const wchar_t *error = hid_error(nullptr);
        // Windows' system texts end in a line break.
        m_initError = error ? QString::fromWCharArray(error).trimmed() : QString();
        // When hid_error gives nothing readable, the return code stands in, so a failed init never
        // leaves the text empty.
        if (m_initError.isEmpty())
            m_initError = QStringLiteral("hid_init returned %1").arg(result);
    }
    return result;
}

int HidapiPort::exit()
{
    return hid_exit();
}

HidHandle *HidapiPort::open(unsigned short vendorId, unsigned short productId)
{
    hid_device *device = hid_open(vendorId, productId, nullptr);
    if (device) {
        // A successful open forgets the last reason, so the same failure later is warned about
        // again.
        m_lastOpenFailure.clear();
        return reinterpret_cast<HidHandle *>(device);
    }
    reportOpenFailure(vendorId, productId);
    return nullptr;
}

void HidapiPort::reportOpenFailure(unsigned short vendorId, unsigned short productId)
{
    const wchar_t *error = hid_error(nullptr);
    const QString reason = error ? QString::fromWCharArray(error) : QString();
    // A device that stays unreachable fails with the same text on every search pass; only a new
    // reason gets past here.
    if (reason == m_lastOpenFailure)
        return;
    // The reason is stored before enumerating, so an absent device is not enumerated again on
    // later passes with the same reason.
    m_lastOpenFailure = reason;

    // An absent device is the normal case while searching and stays quiet;
    // only a device that is listed but refuses to open is worth a word.
    hid_device_info *devices = hid_enumerate(vendorId, productId);
    // Nothing listed means the device is absent, which is normal while searching.
    if (!devices)
        return;
    // Only the first listed path is shown, and it is copied to a QString before the list is freed.
    const QString path = QString::fromLocal8Bit(devices->path ? devices->path : "");
    hid_free_enumeration(devices);
    // The IDs print as four zero-padded hex digits, for example vendor 0x4d8 as "04d8".
    qWarning().noquote()
        << QStringLiteral("USB device %1:%2 found at %3 but it cannot be opened: %4. %5")
               .arg(vendorId, 4, 16, QLatin1Char('0'))
               .arg(productId, 4, 16, QLatin1Char('0'))
               .arg(path, reason.isEmpty() ? QStringLiteral("unknown reason") : reason, openFailureAdvice());
}

int HidapiPort::readTimeout(HidHandle *handle, unsigned char *data, std::size_t length,
                            int milliseconds)
{
    // Each call from here down passes its arguments and return value straight through, with the
    // meanings HidPort documents.
    return hid_read_timeout(dev(handle), data, length, milliseconds);
}

int HidapiPort::write(HidHandle *handle, const unsigned char *data, std::size_t length)
{
    return hid_write(dev(handle), data, length);
}

void HidapiPort::close(HidHandle *handle)
{
    hid_close(dev(handle));
}

int HidapiPort::getManufacturerString(HidHandle *handle, wchar_t *string, std::size_t maxLength)
{
    return hid_get_manufacturer_string(dev(handle), string, maxLength);
}

int HidapiPort::getProductString(HidHandle *handle, wchar_t *string, std::size_t maxLength)
{
    return hid_get_product_string(dev(handle), string, maxLength);
}

int HidapiPort::getSerialNumberString(HidHandle *handle, wchar_t *string, std::size_t maxLength)
{
    return hid_get_serial_number_string(dev(handle), string, maxLength);
}

} // namespace tavix::device
