/*
 * Builds the report pages of a series. recordControls fills the report variables from a device
 * configuration and the connected device, recordPage runs a layout through report::prepareReport
 * with those variables and then appends text items at the top right, and seriesPage builds a whole
 * page with a table made from tableHeader and tableCells plus a list of failure reasons. Positions
 * and sizes are in the report's page units; the page is A4, so the numbers stay within about 210
 * wide and 297 high.
 */
#include "series/seriesrecord.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "report/generatedpage.h"

#include <algorithm>

using tavix::i18n::rs;

namespace tavix::series {

// `c` comes by value and is returned with the configuration's fields overwritten; the texts it
// already carries stay as they are.
report::ReportControls recordControls(report::ReportControls c, const DeviceConfig &given,
                                      const device::DeviceIdentity &device,
                                      const device::DeviceKnowledge::Standing &standing)
{
    DeviceConfig config = given;
    // A zero unit factor means the derived values were never filled in; they are recomputed from
    // the range index and cell constant, and must be before the limits below, which use
    // derived.decimals.
    if (config.derived.unitFactor == 0)
        config.derived = applyRangeRules(config.rangeIndex, config.cellConstant, {}).derived;
    c.fullScale = config.derived.fullScale;
    c.unitText = config.derived.unitText;
    // At most one of the three flags is true, matching the chosen cell constant.
    c.zk1 = config.cellConstant == CellConstantChoice::ZK1;
    c.zk01 = config.cellConstant == CellConstantChoice::ZK01;
    c.zk001 = config.cellConstant == CellConstantChoice::ZK001;
    c.cellConstantAdjust = config.cellConstantAdjust;
    c.compNatural = config.compNatural;
    // The linear coefficient always gets one decimal; the colour limits get as many as the range's
    // display.
    c.linearCoefficient = formatNumber(config.linearCoefficient, 1);
    c.ref20 = config.ref20;
    c.redMin = formatNumber(config.redFrom, config.derived.decimals);
    c.redMax = formatNumber(config.redTo, config.derived.decimals);
    c.greenMin = formatNumber(config.greenFrom, config.derived.decimals);
    c.greenMax = formatNumber(config.greenTo, config.derived.decimals);
    c.analog1Source = config.analog1Source;
    c.analog1Signal = config.analog1Signal;
    c.analog2Source = config.analog2Source;
    c.analog2Signal = config.analog2Signal;
    c.rangeText = rangeEntryText(config.rangeIndex);
    // The checksum of the configuration block built from the possibly completed copy.
    c.configCrc = wire::configBlockFrom(config).crc();
    c.connected = true;
    c.usbDevice = device;
    c.standing = standing;
    return c;
}

report::ReportTemplate recordPage(const report::ReportTemplate &layout, const report::ReportControls &controls,
                                  const DeviceRow &row, const QString &technician, const QString &progress)
{
    // Each variable name in the layout is looked up in `controls`; isPathVariable is handed on to
    // tell path variables apart, and only the prepared page is kept.
    report::ReportTemplate page =
        report::prepareReport(layout, [&controls](const QString &name) { return report::variableValue(name, controls); },
                              report::isPathVariable)
            .page;
    // In the header band's right half, which the shipped templates leave
    // free: the measuring point, and who and where in the series.
    constexpr double Right = 195;
    // With the right edge at 195 and width 82, the items start at x 113 and are right-aligned
    // against that edge.
    constexpr double Width = 82;
    // y 8 and height 8: the measuring point fills 8 to 16.
    report::ReportItem tag = report::newItem(report::ItemKind::Text, Right - Width, 8);
    tag.width = Width;
    tag.height = 8;
    tag.fontSize = 12;
    tag.bold = true;
    tag.align = report::Align::Right;
    tag.color = QColor(0x1f, 0x4e, 0x79);
    tag.text = report::literalText(rs("series.rsberichtmessstelle").arg(row.tag));
    page.items.append(tag);

    QStringList parts;
    if (!technician.isEmpty())
        parts << rs("series.rsberichttechniker").arg(technician);
    if (!progress.isEmpty())
        parts << rs("series.rsberichtserie").arg(progress);
    // A copy of the tag item, so it keeps its x, width and right alignment; y 16.5 places it just
    // under the tag's bottom at 16.
    report::ReportItem who = tag;
    who.y = 16.5;
    who.height = 5;
    who.fontSize = 8;
    who.bold = false;
    who.color = QColor(0x45, 0x5a, 0x64);
    // With neither technician nor progress the line is empty but still added.
    who.text = report::literalText(parts.join(QStringLiteral(" · ")));
    page.items.append(who);

    if (row.result == Result::Failed) {
        // In red: this paper commissions nothing.
        report::ReportItem failed = who;
        // y 22 and height 11: the red text fills 22 to 33, below the second line.
        failed.y = 22;
        failed.height = 11;
        failed.bold = true;
        failed.color = QColor(0xb0, 0x00, 0x00);
        failed.text = report::literalText(rs("series.rsberichtnicht").arg(row.reason));
        page.items.append(failed);
    }
    return page;
}

report::ReportTemplate seriesPage(const QList<DeviceRow> &rows, const SeriesPageTexts &texts)
{
    // Left 12 and width 186 put the right edge at 198; the seven column widths add up to 186, so
    // the table fills it exactly.
    constexpr double Left = 12;
    constexpr double Width = 186;

    report::ReportTemplate page = report::headedPage(texts.title, texts.subtitle, Left, Width);
    page.title = texts.title;
    report::ReportItem table = report::styledTable(Left, 44);
    table.columns = {28, 24, 25, 24, 26, 33, 26};
    // One page, however long the series: the rows get lower.
    table.rowHeight = std::min(6.5, 200.0 / double(rows.size() + 1));
    table.fontSize = 6.5;
    report::TableRow header;
    header.header = true;
    for (const QString &h : tableHeader())
        header.cells.append({report::literalText(h)});
    table.rows.append(header);
    // A reason does not fit a cell: the failed rows' reasons follow the table.
    QStringList reasons;
    for (const DeviceRow &row : rows) {
        report::TableRow r;
        // tableCells gives the same seven texts as the window and the CSV.
        QStringList cells = tableCells(row);
        if (row.result == Result::Failed) {
            // The full reason goes to the list below the table; the cell only gets the short text.
            cells[ResultColumn] = rs("series.rsfehlerkurz");
            reasons << row.tag + QStringLiteral(": ") + row.reason;
        }
        for (int i = 0; i < cells.size(); ++i) {
            // Columns 3 and 4 are read-back and loop check in tableCells' order; a failed step or
            // result marks its cell.
            const bool bad = (i == 3 && row.readBack == Check::Failed) || (i == 4 && row.loopCheck == Check::Failed)
                             || (i == ResultColumn && row.result == Result::Failed);
            r.cells.append({report::literalText(cells[i]), report::Align::Left, bad});
        }
        table.rows.append(r);
    }
    page.items.append(table);

    if (!reasons.isEmpty()) {
        // Starts 4 below the table's end: 9 devices at 6.5 give 44 + 65 + 4 = 113.
        report::ReportItem why = report::newItem(report::ItemKind::Text, Left, 44 + table.rowHeight * (rows.size() + 1) + 4);
        why.width = Width;
        // 4 per line for the heading and each reason, plus 2: three reasons give 18; the height is
        // cut so the box ends no lower than 285.
        why.height = std::min(4.0 * (reasons.size() + 1) + 2, 285 - why.y);
        why.fontSize = 8;
        why.color = QColor(0xb0, 0x00, 0x00);
        why.text = report::literalText(rs("series.rsgruende") + QLatin1Char('\n') + reasons.join(QLatin1Char('\n')));
        page.items.append(why);
    }
    return page;
}

} // namespace tavix::series
