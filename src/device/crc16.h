#pragma once

// CRC-16/MODBUS (reflected polynomial 0xA001, start 0xFFFF, no final XOR).
// It protects the configuration block in both directions; frames carry it
// low byte first, so the CRC over a block followed by its CRC bytes is 0.

#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>

namespace tavix::wire {

quint16 Crc16(const quint8 *data, std::size_t length);
quint16 Crc16(QByteArrayView bytes);

} // namespace tavix::wire
