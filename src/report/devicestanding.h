#pragma once

// Where the configuration on screen stands with the device, for the printed
// record: written to it or read from it at a time, confirmed by the checksum
// a measurement reported, or not on the device. Plain module: QtCore only.

#include <QDateTime>

#include <optional>

namespace tavix::report {

class DeviceStanding
{
public:
    enum class Kind { NotOnDevice, Written, Read, Confirmed };

    struct Standing
    {
        Kind kind = Kind::NotOnDevice;
        QDateTime at;          // of the write, the read or the confirmation
        QDateTime confirmedAt; // a measurement confirmed a write or read since; else invalid
        friend bool operator==(const Standing &, const Standing &) = default;
    };

    // The device took the block with this checksum, or gave it.
    void written(quint16 crc, const QDateTime &at);
    void read(quint16 crc, const QDateTime &at);
    // A measurement reported the checksum of the device's configuration: a
    // transfer of another block is no longer what the device holds.
    void reported(quint16 crc, const QDateTime &at);
    // Another device, or the same one after an absence, may hold anything.
    // A removal alone changes nothing: what was written stays written.
    void deviceConnected();

    Standing standingOf(quint16 screenCrc) const;

private:
    struct Note
    {
        Kind kind;
        quint16 crc;
        QDateTime at;
    };
    void transferred(Kind kind, quint16 crc, const QDateTime &at);

    std::optional<Note> m_transfer;
    std::optional<Note> m_report;
};

// The standing in a sentence of the user's language.
QString standingText(const DeviceStanding::Standing &standing);

// A time on the record: the user's short date, 24-hour time.
QString recordTime(const QDateTime &time);
// The time of printing: the user's long date, 24-hour time.
QString printTime(const QDateTime &time);

} // namespace tavix::report
