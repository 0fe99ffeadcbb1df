#include "device/hidapiport.h"

#include <QDebug>

#if __has_include(<hidapi.h>)
#include <hidapi.h>
#else
#include <hidapi/hidapi.h>
#endif

namespace tavix::device {

namespace {

hid_device *dev(HidHandle *handle)
{
    return reinterpret_cast<hid_device *>(handle);
}

} // namespace

int HidapiPort::init()
{
    return hid_init();
}

int HidapiPort::exit()
{
    return hid_exit();
}

HidHandle *HidapiPort::open(unsigned short vendorId, unsigned short productId)
{
    hid_device *device = hid_open(vendorId, productId, nullptr);
    if (device) {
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
    if (reason == m_lastOpenFailure)
        return;
    m_lastOpenFailure = reason;

    // An absent device is the normal case while searching and stays quiet;
    // only a device that is listed but refuses to open is worth a word.
    hid_device_info *devices = hid_enumerate(vendorId, productId);
    if (!devices)
        return;
    const QString path = QString::fromLocal8Bit(devices->path ? devices->path : "");
    hid_free_enumeration(devices);
    qWarning().noquote()
        << QStringLiteral("USB device %1:%2 found at %3 but it cannot be opened: %4. "
                          "On Linux the user needs access to its hidraw node: install "
                          "70-tavix-2xanalog.rules (see docs/linux-usb-access.md).")
               .arg(vendorId, 4, 16, QLatin1Char('0'))
               .arg(productId, 4, 16, QLatin1Char('0'))
               .arg(path, reason.isEmpty() ? QStringLiteral("unknown reason") : reason);
}

int HidapiPort::readTimeout(HidHandle *handle, unsigned char *data, std::size_t length,
                            int milliseconds)
{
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
