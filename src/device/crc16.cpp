/*
 * Table-driven CRC-16. A 256-entry table is built at compile time and holds the reflected register
 * for each byte value, so each input byte costs one lookup, one shift and one XOR.
 */
#include "device/crc16.h"

#include <array>

namespace tavix::wire {

namespace {

// Entry i is the register after shifting i through eight reflected steps.
constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned reg = i;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1u) ? (reg >> 1) ^ 0xA001u : reg >> 1;
        table[i] = static_cast<quint16>(reg);
    }
    return table;
}

constexpr std::array<quint16, 256> kTable = makeTable();

// Checks the first entries at compile time, so a change to the generator loop breaks the build
// instead of the checksums.
static_assert(kTable[0] == 0x0000 && kTable[1] == 0xC0C1 && kTable[2] == 0xC181
              && kTable[3] == 0x0140);

} // namespace

quint16 Crc16(const quint8 *data, std::size_t length)
{
    quint16 crc = 0xFFFF;
    // A null pointer gives the start value, the same as an empty input, whatever the length.
    if (!data)
        return crc;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<quint16>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFFu]);
    return crc;
}

quint16 Crc16(QByteArrayView bytes)
{
    return Crc16(reinterpret_cast<const quint8 *>(bytes.data()),
                 static_cast<std::size_t>(bytes.size()));
}

} // namespace tavix::wire
