#pragma once

// What the program knows of the connected transmitter: who it is, the
// configuration it holds (read from it, written to it or read for a
// comparison, until a measurement reports another checksum), the checksum its
// last measurement reported, and where a configuration stands with it for
// the printed record (written, read or confirmed by a measurement, and when).
// One place forgets, at the moments that make each fact stale: another
// connection, an unplug, a measurement that contradicts, a transfer of
// another configuration. Plain module: QtCore only.

#include "device/deviceidentity.h"
#include "device/wireformat.h"

#include <QDateTime>

#include <optional>

namespace tavix::device {

class DeviceKnowledge
{
public:
    // Where a configuration stands with the device.
    enum class Kind { NotOnDevice, Written, Read, Confirmed };
    struct Standing
    {
        Kind kind = Kind::NotOnDevice;
        QDateTime at;          // of the write, the read or the confirmation
        QDateTime confirmedAt; // a measurement confirmed a write or read since; else invalid
        friend bool operator==(const Standing &, const Standing &) = default;
    };

    // Why the device's configuration is not known.
    enum class Unknown { NotRead, Unplugged, Changed };

    // Another device, or the same one after an absence, may hold anything.
    // What was written or read stays on the record; only a new connection's
    // own answers confirm it.
    void connected(const DeviceIdentity &device);
    // What the device holds is unknown; what was written stays written.
    void disconnected();
    // The device took this block, or gave it.
    void written(const wire::ConfigBlock &block, const QDateTime &at);
    void read(const wire::ConfigBlock &block, const QDateTime &at);
    // Read for a comparison: known, and as good as a measurement's checksum.
    void readForComparison(const wire::ConfigBlock &block, const QDateTime &at);
    // A measurement reported the checksum of the device's configuration: a
    // block or a transfer of another checksum is no longer what it holds.
    void reported(quint16 crc, const QDateTime &at);

    const DeviceIdentity &identity() const { return m_identity; }
    const std::optional<wire::ConfigBlock> &block() const { return m_block; }
    Unknown whyUnknown() const { return m_whyUnknown; }
    std::optional<quint16> reportedCrc() const;

    Standing standingOf(quint16 screenCrc) const;

private:
    struct Note
    {
        Kind kind;
        quint16 crc;
        QDateTime at;
    };
    void transferred(Kind kind, const wire::ConfigBlock &block, const QDateTime &at);
    void forgetBlock(Unknown why);

    DeviceIdentity m_identity;
    std::optional<wire::ConfigBlock> m_block;
    Unknown m_whyUnknown = Unknown::NotRead;
    bool m_connected = false;
    // For the record, kept across an unplug.
    std::optional<Note> m_transfer;
    std::optional<Note> m_report;
    bool m_reportedHere = false; // m_report came in this connection
};

} // namespace tavix::device
