#pragma once

// The fields of a configuration as a technician reads them: one per setting
// of the pages "Einstellungen", "LEDs" and "Analog", each with its label, its
// value in the user's units and texts, and whether two configurations differ
// in it. The comparison window, the confirmation before a write and the
// change journal all use them. Plain module: QtCore only.

#include "app/deviceconfig.h"
#include "device/wireformat.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tavix::compare {

enum class Field {
    Range,
    CellConstant,
    Adjustment,
    Compensation,
    Coefficient,
    Reference,
    RedRange,
    GreenRange,
    Analog1Source,
    Analog1Signal,
    Analog2Source,
    Analog2Signal,
    MeasuringMode, // conductivity or resistance; not on any page
    Other,         // what no other field shows: full-scale values, unknown flag bits
};

inline constexpr std::array<Field, 14> AllFields{
    Field::Range,         Field::CellConstant,  Field::Adjustment,    Field::Compensation, Field::Coefficient,
    Field::Reference,     Field::RedRange,      Field::GreenRange,    Field::Analog1Source, Field::Analog1Signal,
    Field::Analog2Source, Field::Analog2Signal, Field::MeasuringMode, Field::Other,
};

// The fields a technician can take into the screen; MeasuringMode and Other
// follow from the others or have no control.
bool canTakeOver(Field field);

// Stable name of a field in files ("range", "redRange", ...), and back.
QString fieldKey(Field field);
std::optional<Field> fieldFromKey(QStringView key);

// The field's label in the user's language ("Messbereich").
QString fieldLabel(Field field);

// The field's value as the user reads it, switching points in the block's own
// range unit ("2.000 – 5.000 µS/cm").
QString fieldText(Field field, const wire::ConfigBlock &block);

// Whether the device would hold another value in this field. Switching
// points count per cm, so a changed cell constant alone shows in its own
// field only.
bool sameValue(Field field, const wire::ConfigBlock &a, const wire::ConfigBlock &b);

// The fields in which `to` differs from `from`, in the order of AllFields.
// Empty exactly when the blocks are equal.
// The fields whose values the screen would not show as `config` holds them,
// were it opened there: outside their edit's limits, with more decimals than
// the edit keeps, an LED's switching points closer than its rule allows, a
// cell constant the range does not allow, or no range at all. Empty: the
// screen would show exactly these values.
QList<Field> fieldsTheScreenWouldChange(const tavix::DeviceConfig &config);

QList<Field> changedFields(const wire::ConfigBlock &from, const wire::ConfigBlock &to);

// The block a configuration would be written as. A configuration read from a
// file carries no range-derived values; they come from its range here.
wire::ConfigBlock blockOf(tavix::DeviceConfig config);

// The checksum the device reports for a block, as "0x1E05".
QString checksumText(const wire::ConfigBlock &block);
QString checksumText(quint16 crc);

// A switching point in the block's range unit per cm; nothing for a range
// the table does not know.
std::optional<double> switchingPoint(const wire::ConfigBlock &block, qint32 deviceUnits);

} // namespace tavix::compare
