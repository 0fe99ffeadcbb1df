/*
 * Keeps three facts apart: the block the device holds, the last transfer (a write or a read) and
 * the last measurement's checksum, each note with its time. A new fact whose checksum disagrees
 * drops the facts it contradicts. standingOf matches the screen's checksum against what remains.
 */
#include "device/deviceknowledge.h"

namespace tavix::device {

void DeviceKnowledge::connected(const DeviceIdentity &device)
{
    m_connected = true;
    m_identity = device;
    forgetBlock(Unknown::NotRead);
    // A connection also clears both notes, so nothing recorded before it can confirm the screen
    // for this device.
    m_transfer.reset();
    m_report.reset();
    m_reportedHere = false;
}

void DeviceKnowledge::disconnected()
{
    m_connected = false;
    m_identity = {};
    forgetBlock(Unknown::Unplugged);
    // Both notes survive an unplug, but reportedCrc returns nothing until a measurement arrives in
    // the next connection.
    m_reportedHere = false;
}

void DeviceKnowledge::forgetBlock(Unknown why)
{
    m_block.reset();
    m_whyUnknown = why;
}

void DeviceKnowledge::transferred(Kind kind, const wire::ConfigBlock &block, const QDateTime &at)
{
    m_block = block;
    m_transfer = Note{kind, block.crc(), at};
    // A measurement of another checksum tells of what the device held before.
    if (m_report && m_report->crc != block.crc()) {
        m_report.reset();
        m_reportedHere = false;
    }
}

void DeviceKnowledge::written(const wire::ConfigBlock &block, const QDateTime &at)
{
    transferred(Kind::Written, block, at);
}

void DeviceKnowledge::read(const wire::ConfigBlock &block, const QDateTime &at)
{
    transferred(Kind::Read, block, at);
}

void DeviceKnowledge::readForComparison(const wire::ConfigBlock &block, const QDateTime &at)
{
    m_block = block;
    // The read block counts as a report, so it also confirms in standingOf. reported keeps m_block
    // because its checksum matches.
    reported(block.crc(), at);
}

void DeviceKnowledge::reported(quint16 crc, const QDateTime &at)
{
    if (m_transfer && m_transfer->crc != crc)
        m_transfer.reset();
    // The device changed behind the program's back.
    if (m_block && m_block->crc() != crc)
        forgetBlock(Unknown::Changed);
    m_report = Note{Kind::Confirmed, crc, at};
    m_reportedHere = true;
}

std::optional<quint16> DeviceKnowledge::reportedCrc() const
{
    if (m_report && m_reportedHere)
        return m_report->crc;
    return std::nullopt;
}

DeviceKnowledge::Standing DeviceKnowledge::standingOf(quint16 screenCrc) const
{
    const bool confirmed = m_report && m_report->crc == screenCrc;
    if (m_transfer && m_transfer->crc == screenCrc) {
        Standing standing{m_transfer->kind, m_transfer->at, {}};
        // A report confirms only if it is not older than the transfer. For example, written at
        // 10:00 and measured at 09:59 with the same checksum gives Written with an invalid
        // confirmedAt.
        if (confirmed && m_report->at >= m_transfer->at)
            standing.confirmedAt = m_report->at;
        return standing;
    }
    if (confirmed)
        return {Kind::Confirmed, m_report->at, {}};
    return {};
}

} // namespace tavix::device
