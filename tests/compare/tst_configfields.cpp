// The fields of a configuration: what each shows, and which fields two
// blocks differ in.

#include "compare/comparison.h"
#include "compare/configfields.h"

#include "device/simulatedtransmitter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::compare::Field;
namespace compare = tavix::compare;
namespace wire = tavix::wire;

// The metatypes let QTest carry Field, ConfigBlock and DeviceConfig in data columns, so the data
// functions below can hand whole blocks and configurations to QFETCH.
Q_DECLARE_METATYPE(tavix::compare::Field)
Q_DECLARE_METATYPE(tavix::wire::ConfigBlock)
Q_DECLARE_METATYPE(tavix::DeviceConfig)

namespace {

// Returns the simulated transmitter's start block by value, so each test gets its own block to
// change without touching another test's.
wire::ConfigBlock start()
{
    return tavix::device::SimulatedTransmitter::startBlock();
}

} // namespace

class TstConfigFields : public QObject
{
    Q_OBJECT

private slots:
    // One row per field, with the text fieldText gives for the start block: grouping with a full
    // stop, decimals with a comma, and ranges joined by an en dash.
    void textsOfTheStartConfiguration_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("range") << Field::Range << u"5.000µS"_s;
        QTest::newRow("cell constant") << Field::CellConstant << u"ZK 1"_s;
        QTest::newRow("adjustment") << Field::Adjustment << u"0,0 %"_s;
        QTest::newRow("compensation") << Field::Compensation << u"natürlich"_s;
        QTest::newRow("coefficient") << Field::Coefficient << u"3,0 %/K"_s;
        QTest::newRow("reference") << Field::Reference << u"25 °C"_s;
        QTest::newRow("red") << Field::RedRange << u"2.000 – 5.000 µS/cm"_s;
        QTest::newRow("green") << Field::GreenRange << u"0 – 3.000 µS/cm"_s;
        QTest::newRow("analog 1 source") << Field::Analog1Source << u"LF"_s;
        QTest::newRow("analog 1 signal") << Field::Analog1Signal << u"0..20mA"_s;
        QTest::newRow("analog 2 source") << Field::Analog2Source << u"Temperatur"_s;
        QTest::newRow("analog 2 signal") << Field::Analog2Signal << u"0..20mA"_s;
    }

    void textsOfTheStartConfiguration()
    {
        QFETCH(Field, field);
        QFETCH(QString, text);
        // start() is called afresh for each row, so every row reads the same unchanged start
        // block.
        QCOMPARE(compare::fieldText(field, start()), text);
    }

    // Switching points are shown in the units of the block's own range and cell constant, not
    // fixed units.
    void switchingPointsInTheirOwnRangeAndCell()
    {
        wire::ConfigBlock b = start();
        b.rangeIndex = 11; // "50µS": two decimals
        // With rangeIndex 11 and this flag, the raw 10 and 5000 show as 0,01 and 5,00 µS/cm in the
        // comparison below.
        b.modeFlags |= wire::ModeFlag::CellConstant001;
        b.redFrom = 10;    // 0.1 µS of the cell: 0.01 µS per cm
        b.redTo = 5000;
        QCOMPARE(compare::fieldText(Field::RedRange, b), u"0,01 – 5,00 µS/cm"_s);
        // An index outside the known ranges has no units to scale by, so the switching points fall
        // back to the raw device numbers and Range shows the index in brackets.
        b.rangeIndex = 25; // unknown: the device's own numbers
        QCOMPARE(compare::fieldText(Field::RedRange, b), u"10 – 5000"_s);
        QCOMPARE(compare::fieldText(Field::Range, b), u"unbekannt (25)"_s);
    }

    // Each change names exactly the fields a technician would call changed.
    void changedFieldsAreExactlyTheChangedSettings_data()
    {
        // Each row is a changed copy of the start block and the exact list of fields changedFields
        // must report for it, in the list's set order.
        QTest::addColumn<wire::ConfigBlock>("changed");
        QTest::addColumn<QList<Field>>("fields");

        const wire::ConfigBlock s = start();
        QTest::newRow("equal") << s << QList<Field>{};
        auto b = s;
        b.rangeIndex = 0;
        // Setting fullScale to the value the new range implies keeps it out of the list; the "full
        // scale alone" row shows that a fullScale change with no range change is reported as
        // Other.
        b.fullScale = 2000000; // follows from the range
        QTest::newRow("range, same device units") << b << QList<Field>{Field::Range};
        b = s;
        // Switching to CellConstant01 while scaling every device value by 10 leaves every value
        // per cm as it was, so only the cell constant itself counts as changed.
        b.modeFlags |= wire::ModeFlag::CellConstant01;
        b.redFrom *= 10;
        b.redTo *= 10;
        b.greenFrom *= 10;
        b.greenTo *= 10;
        b.fullScale *= 10;
        b.analog1FullScale *= 10;
        QTest::newRow("cell constant, same values per cm") << b << QList<Field>{Field::CellConstant};
        b = s;
        // The same switch without scaling the values moves the red and green ranges as shown per
        // cm, so both are listed with it.
        b.modeFlags |= wire::ModeFlag::CellConstant01;
        QTest::newRow("cell constant, same device units")
            << b << QList<Field>{Field::CellConstant, Field::RedRange, Field::GreenRange};
        b = s;
        b.greenTo += 1;
        // The expected list puts Adjustment before GreenRange, although greenTo was changed first:
        // the order does not follow the order of the edits.
        b.adjustment = -5;
        QTest::newRow("green to and adjustment") << b << QList<Field>{Field::Adjustment, Field::GreenRange};
        b = s;
        b.analog2Flags ^= wire::AnalogFlag::TemperatureSource;
        // The analog 2 full scale is moved together with the source here, and only the source is
        // expected in the list.
        b.analog2FullScale = b.fullScale;
        QTest::newRow("analog 2 source") << b << QList<Field>{Field::Analog2Source};
        b = s;
        // Setting one bit at ModeShift changes the signal mode; the quint8 cast keeps the int
        // result of the shift and the or within the flag byte.
        b.analog1Flags = quint8(b.analog1Flags | (1 << wire::AnalogFlag::ModeShift));
        QTest::newRow("analog 1 signal") << b << QList<Field>{Field::Analog1Signal};
        b = s;
        // One toggle flips two mode flags at once; together with the new coefficient, three
        // separate fields are reported.
        b.modeFlags ^= wire::ModeFlag::CompLinear | wire::ModeFlag::Ref25;
        b.linearCoefficient = 20;
        QTest::newRow("compensation, coefficient, reference")
            << b << QList<Field>{Field::Compensation, Field::Coefficient, Field::Reference};
        b = s;
        b.modeFlags |= wire::ModeFlag::Resistance;
        QTest::newRow("measuring mode") << b << QList<Field>{Field::MeasuringMode};
        b = s;
        // A single raw step of the coefficient, 0,1 %/K by the row name, already counts as a
        // change.
        b.linearCoefficient += 1;
        QTest::newRow("coefficient by 0,1 %/K") << b << QList<Field>{Field::Coefficient};
        b = s;
        b.fullScale += 1;
        QTest::newRow("full scale alone") << b << QList<Field>{Field::Other};
        b = s;
        // Bit 0x80 belongs to no field, so it is reported as Other rather than ignored.
        b.analog1Flags |= 0x80;
        QTest::newRow("unknown flag bit") << b << QList<Field>{Field::Other};
    }

    void changedFieldsAreExactlyTheChangedSettings()
    {
        QFETCH(wire::ConfigBlock, changed);
        QFETCH(QList<Field>, fields);
        // Both directions are checked, so the list must not depend on which block is the old one.
        QCOMPARE(compare::changedFields(start(), changed), fields);
        QCOMPARE(compare::changedFields(changed, start()), fields);
    }

    // Every field needs a key of its own that maps back to it, and an unknown key must give no
    // field at all.
    void keysNameEveryFieldOnce()
    {
        QSet<QString> keys;
        for (Field f : compare::AllFields) {
            keys.insert(compare::fieldKey(f));
            QCOMPARE(compare::fieldFromKey(compare::fieldKey(f)), std::optional<Field>(f));
        }
        // If two fields shared a key, the set would be smaller than AllFields.
        QCOMPARE(keys.size(), qsizetype(compare::AllFields.size()));
        QCOMPARE(compare::fieldFromKey(u"nothing"_s), std::nullopt);
    }

    // What the screen would clamp, round or move on opening a file: a series
    // refuses such a file rather than write what nobody saw.
    void fieldsTheScreenWouldChange_data()
    {
        QTest::addColumn<tavix::DeviceConfig>("config");
        QTest::addColumn<QList<Field>>("fields");
        // A default-constructed DeviceConfig stands for the start configuration of these rows.
        const tavix::DeviceConfig start; // "5.000µS": whole µS/cm, LED steps of 5
        // The helper copies the start configuration and applies one change, so each row differs
        // from it only where its lambda says.
        const auto with = [&start](const std::function<void(tavix::DeviceConfig &)> &change) {
            tavix::DeviceConfig c = start;
            change(c);
            return c;
        };
        QTest::newRow("the start configuration") << start << QList<Field>{};
        // Values right at the limits must pass untouched: green 4990 to 5000 is two LED steps of 5
        // apart, whereas the "green one step apart" row, 1000 to 1005, is refused.
        QTest::newRow("at every limit") << with([](auto &c) {
            c.cellConstantAdjust = -12;
            c.linearCoefficient = 6;
            c.redFrom = 0;
            c.redTo = 5000;
            c.greenFrom = 4990;
            c.greenTo = 5000;
        }) << QList<Field>{};
        // 9000 lies beyond the top of the 5.000µS range, so the red range would be clamped.
        QTest::newRow("red to beyond the range") << with([](auto &c) { c.redTo = 9000; }) << QList<Field>{Field::RedRange};
        // The start range shows whole µS/cm only, so 2000,5 would be rounded.
        QTest::newRow("red from with a decimal the range has not") << with([](auto &c) { c.redFrom = 2000.5; })
                                                                   << QList<Field>{Field::RedRange};
        QTest::newRow("green one step apart") << with([](auto &c) {
            c.greenFrom = 1000;
            c.greenTo = 1005;
        }) << QList<Field>{Field::GreenRange};
        QTest::newRow("green below zero") << with([](auto &c) { c.greenFrom = -5; }) << QList<Field>{Field::GreenRange};
        // 6,1 is above the 6 of the limit row, and 3,05 is finer than the tenths in which the
        // coefficient moves.
        QTest::newRow("coefficient 6,1") << with([](auto &c) { c.linearCoefficient = 6.1; }) << QList<Field>{Field::Coefficient};
        QTest::newRow("coefficient 3,05") << with([](auto &c) { c.linearCoefficient = 3.05; }) << QList<Field>{Field::Coefficient};
        // 12,5 is refused, while -12 in the limit row passes.
        QTest::newRow("adjustment 12,5") << with([](auto &c) { c.cellConstantAdjust = 12.5; })
                                         << QList<Field>{Field::Adjustment};
        // These switching points fit the 50µS range; what is reported is the cell constant.
        QTest::newRow("ZK 1 in 50µS") << with([](auto &c) {
            c.rangeIndex = 11;
            c.redFrom = 20;
            c.redTo = 50;
            c.greenFrom = 0;
            c.greenTo = 30;
        }) << QList<Field>{Field::CellConstant};
        // A range index of -1 names no range, so the range itself is listed.
        QTest::newRow("no range") << with([](auto &c) { c.rangeIndex = -1; }) << QList<Field>{Field::Range};
    }

    void fieldsTheScreenWouldChange()
    {
        QFETCH(tavix::DeviceConfig, config);
        QFETCH(QList<Field>, fields);
        QCOMPARE(compare::fieldsTheScreenWouldChange(config), fields);
    }

    // A configuration from a file has no range-derived values yet.
    void aFilesConfigurationIsBlockedWithItsOwnRange()
    {
        tavix::DeviceConfig config;
        config.rangeIndex = 0; // "200mS"
        config.redFrom = 50;
        config.redTo = 100;
        // blockOf derives the range-dependent values from the range index, since a configuration
        // read from a file carries none of them.
        const wire::ConfigBlock b = compare::blockOf(config);
        QCOMPARE(compare::fieldText(Field::RedRange, b), u"50,0 – 100,0 mS/cm"_s);
        // Range 0 gives the same full scale of 2000000 as the "range, same device units" row
        // above.
        QCOMPARE(b.fullScale, 2000000);
        // checksumText writes the value as 0x followed by four upper-case hex digits.
        QCOMPARE(compare::checksumText(quint16(0x1e05)), u"0x1E05"_s);
    }

    // Screen, device and file each differ in other fields: each column marks
    // its own, and a write lists only what the device would change.
    void threeColumns()
    {
        using compare::Column;
        // The screen changes the red range, the device the coefficient and the file the analog 1
        // signal, so each column differs from the others in a field of its own.
        wire::ConfigBlock screen = start();
        screen.redTo -= 10;
        wire::ConfigBlock device = start();
        device.linearCoefficient = 25;
        wire::ConfigBlock file = start();
        file.analog1Flags |= 1 << wire::AnalogFlag::ModeShift;

        compare::Comparison c;
        c.setBlock(Column::Screen, screen);
        c.setBlock(Column::Device, device);
        // clear gives the column a heading text in place of a block; a later setBlock fills it
        // again.
        c.clear(Column::File, u"keine Datei"_s);
        QCOMPARE(c.heading(Column::File), u"keine Datei"_s);
        c.setBlock(Column::File, file);

        const QList<compare::ComparisonRow> all = c.rows();
        QCOMPARE(all.size(), 12); // measuring mode and the rest agree: not shown
        QList<Field> differing;
        for (const compare::ComparisonRow &row : c.rows(true)) {
            differing << row.field;
            // differs[0] is never set: the screen column is the one the others are measured
            // against.
            QVERIFY(!row.differs[0]);
        }
        // Rows come in a set order, not the order of the columns that changed.
        QCOMPARE(differing, (QList<Field>{Field::Coefficient, Field::RedRange, Field::Analog1Signal}));
        const compare::ComparisonRow red = c.rows(true).at(1);
        // Only the device and the file differ from the screen in the red range; index 0 is the
        // screen itself.
        QCOMPARE(red.differs, (std::array<bool, 3>{false, true, true}));
        // The screen's redTo, 10 device units below the start block's, shows as 4.999.
        QCOMPARE(red.texts[0], u"2.000 – 4.999 µS/cm"_s);

        // Only the device is compared with the screen here: the file's analog 1 signal is not
        // listed, since a write would not change it on the device.
        const QList<compare::FieldChange> changes = c.changesOnWrite();
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).field, Field::Coefficient);
        // oldText is the device's value, 25 shown as 2,5 %/K, and newText the screen's value that
        // the write would put in its place.
        QCOMPARE(changes.at(0).oldText, u"2,5 %/K"_s);
        QCOMPARE(changes.at(0).newText, u"3,0 %/K"_s);
        QCOMPARE(changes.at(1).field, Field::RedRange);

        // The page: a header, the checksums, one row per field shown.
        const tavix::report::ReportTemplate page = c.page({u"Vergleich"_s, {}, u"Feld"_s, {u"Bildschirm"_s, u"Gerät"_s, u"Datei"_s}, u"Prüfsumme"_s}, true);
        const tavix::report::ReportItem &table = page.items.last();
        QCOMPARE(table.rows.size(), 2 + 3);
        // Row 1 holds the checksums; cell 0 is the label column, so cell 1 is the screen and cell
        // 2 the device.
        QCOMPARE(table.rows.at(1).cells.at(2).text, compare::checksumText(device));
        // Bold marks a cell that differs from the screen: the device's checksum differs, the
        // screen's own cell is never bold.
        QVERIFY(table.rows.at(1).cells.at(2).bold && !table.rows.at(1).cells.at(1).bold);
        // Row 3 is the red range, the second differing field after the coefficient in row 2.
        QVERIFY(table.rows.at(3).cells.at(2).bold && !table.rows.at(3).cells.at(1).bold);
    }
};

// APPLESS: these tests create no QApplication, since no window or event loop is used.
QTEST_APPLESS_MAIN(TstConfigFields)
#include "tst_configfields.moc"
