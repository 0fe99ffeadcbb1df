#pragma once

// The one seam between the transport and a USB HID device. Its calls are
// shaped like the hidapi functions the transport uses, so the real backend is
// a thin forward to hidapi and the simulated transmitter can stand in for it.
//
// Thread use, as with hidapi: readTimeout runs on the reader thread while the
// user-interface thread may call write on the same handle; the transport
// serialises write and close on a handle under one lock.

#include <QString>

#include <cstddef>
#include <memory>
#include <string>

namespace tavix::device {

struct HidHandle; // opaque, owned by the backend that opened it

class HidPort
{
public:
    virtual ~HidPort() = default;

    // hid_init / hid_exit: once at program start and end.
    virtual int init() = 0;
    virtual int exit() = 0;
    // Why the last init() failed, as hid_error(NULL) says it; empty when the
    // USB HID service started.
    virtual QString initError() const { return {}; }

    // hid_open(vid, pid, no serial number): the first matching device, or nullptr.
    virtual HidHandle *open(unsigned short vendorId, unsigned short productId) = 0;

    // hid_read_timeout: bytes of one input report (without report number),
    // 0 on timeout, -1 when the device is gone or failed.
    virtual int readTimeout(HidHandle *handle, unsigned char *data, std::size_t length,
                            int milliseconds) = 0;

    // hid_write: data[0] is the report number; returns bytes written or -1.
    virtual int write(HidHandle *handle, const unsigned char *data, std::size_t length) = 0;

    // hid_close: the handle is invalid afterwards.
    virtual void close(HidHandle *handle) = 0;

    // hid_get_manufacturer_string / hid_get_product_string: a zero-terminated
    // wide string of at most maxLength characters; 0 on success, -1 on failure.
    virtual int getManufacturerString(HidHandle *handle, wchar_t *string, std::size_t maxLength) = 0;
    virtual int getProductString(HidHandle *handle, wchar_t *string, std::size_t maxLength) = 0;
    // hid_get_serial_number_string: the USB serial number; an empty string or
    // -1 for a device that reports none.
    virtual int getSerialNumberString(HidHandle *handle, wchar_t *string, std::size_t maxLength) = 0;

    // Not hidapi: a line (UTF-8) for the program's protocol once the device
    // is open, after its strings. A real device has none; the simulated
    // transmitter says what it replays.
    virtual std::string protocolNote(HidHandle *) { return {}; }
};

} // namespace tavix::device
