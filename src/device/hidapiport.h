#pragma once

// The real USB backend of the HID seam: a thin forward to hidapi. This is the
// only place in the product that includes the hidapi header.

#include "device/hidport.h"

#include <QString>

namespace tavix::device {

class HidapiPort final : public HidPort
{
public:
    HidapiPort() = default;
    HidapiPort(const HidapiPort &) = delete;
    HidapiPort &operator=(const HidapiPort &) = delete;

    int init() override;
    int exit() override;
    QString initError() const override { return m_initError; }
    // On failure, a device that is present but cannot be opened (on Linux
    // usually a missing udev rule) is reported once per cause with qWarning,
    // with what can be done about it on this platform.
    HidHandle *open(unsigned short vendorId, unsigned short productId) override;
    int readTimeout(HidHandle *handle, unsigned char *data, std::size_t length,
                    int milliseconds) override;
    int write(HidHandle *handle, const unsigned char *data, std::size_t length) override;
    void close(HidHandle *handle) override;
    int getManufacturerString(HidHandle *handle, wchar_t *string, std::size_t maxLength) override;
    int getProductString(HidHandle *handle, wchar_t *string, std::size_t maxLength) override;
    int getSerialNumberString(HidHandle *handle, wchar_t *string, std::size_t maxLength) override;

private:
    void reportOpenFailure(unsigned short vendorId, unsigned short productId);

    QString m_initError;

    // Reason of the last failed open, so a device that stays unreachable is
    // reported once and not on every search pass. Only the reader thread opens.
    QString m_lastOpenFailure;
};

} // namespace tavix::device
