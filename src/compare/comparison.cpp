/*
 * Holds one optional configuration block and one note per column and derives all else on demand.
 * Headings show a block's checksum or else the note, rows compares every field across the columns,
 * changesOnWrite lists what a write would change on the device, and page lays the same rows out as
 * a printed table. setBlock clears the column's note and clear drops its block, so each column
 * holds either a block or a note.
 */
#include "compare/comparison.h"

#include "report/generatedpage.h"

namespace tavix::compare {

namespace {

// Rows that are always shown; the others only where they differ.
bool alwaysShown(Field field)
{
    // These two fields appear only where the columns disagree; all others are listed unless only
    // differences are asked for.
    return field != Field::MeasuringMode && field != Field::Other;
}

} // namespace

void Comparison::setBlock(Column column, const wire::ConfigBlock &block)
{
    m_blocks[index(column)] = block;
    m_notes[index(column)].clear();
}

void Comparison::clear(Column column, const QString &note)
{
    m_blocks[index(column)].reset();
    m_notes[index(column)] = note;
}

QString Comparison::heading(Column column) const
{
    const auto &b = m_blocks[index(column)];
    return b ? checksumText(*b) : m_notes[index(column)];
}

QList<ComparisonRow> Comparison::rows(bool onlyDifferences) const
{
    QList<ComparisonRow> rows;
    const auto &screen = m_blocks[index(Column::Screen)];
    for (Field field : AllFields) {
        ComparisonRow row;
        row.field = field;
        const wire::ConfigBlock *first = nullptr;
        // differs compares each column with the screen; anyDifference compares each column with
        // the first present one, so it is also set when only device and file disagree.
        for (int c = 0; c < ColumnCount; ++c) {
            const auto &b = m_blocks[c];
            if (!b)
                continue;
            row.texts[c] = fieldText(field, *b);
            if (c != index(Column::Screen) && screen)
                row.differs[c] = !sameValue(field, *screen, *b);
            if (!first)
                first = &*b;
            else if (!sameValue(field, *first, *b))
                row.anyDifference = true;
        }
        // With no block at all, anyDifference stays false, so only the always-shown fields remain,
        // and then only when all rows are wanted.
        if (!row.anyDifference && (onlyDifferences || !alwaysShown(field)))
            continue;
        rows.append(row);
    }
    return rows;
}

QList<FieldChange> Comparison::changesOnWrite() const
{
    QList<FieldChange> changes;
    const auto &screen = m_blocks[index(Column::Screen)];
    const auto &device = m_blocks[index(Column::Device)];
    // Without both blocks the list is empty.
    if (!screen || !device)
        return changes;
    // The device block goes first as the old state, the screen block as the new one.
    for (Field field : changedFields(*device, *screen))
        changes.append({field, fieldText(field, *device), fieldText(field, *screen)});
    return changes;
}

report::ReportTemplate Comparison::page(const PageTexts &texts, bool onlyDifferences) const
{
    using report::Align;
    using report::ReportItem;
    constexpr double Left = 15;
    constexpr double Width = 180;

    report::ReportTemplate page = report::headedPage(texts.title, texts.subtitle, Left, Width);
    ReportItem table = report::styledTable(Left, 46);
    // 48 + 3 × 44 = 180, so the columns fill Width from Left.
    table.columns = {48, 44, 44, 44};
    table.rowHeight = 7;
    table.fontSize = 8.5;

    report::TableRow header;
    header.header = true;
    header.cells.append({report::literalText(texts.fieldHeading)});
    for (const QString &h : texts.headings)
        header.cells.append({report::literalText(h)});
    table.rows.append(header);

    report::TableRow sums;
    sums.cells.append({report::literalText(texts.checksum)});
    const auto &screen = m_blocks[index(Column::Screen)];
    for (int c = 0; c < ColumnCount; ++c) {
        // The same rule as the window's checksum row: only non-screen columns holding a block
        // whose CRC differs from the screen's.
        const bool differs = c != index(Column::Screen) && screen && m_blocks[c] && m_blocks[c]->crc() != screen->crc();
        sums.cells.append({report::literalText(heading(Column(c))), Align::Left, differs});
    }
    table.rows.append(sums);

    for (const ComparisonRow &row : rows(onlyDifferences)) {
        report::TableRow r;
        r.cells.append({report::literalText(fieldLabel(row.field))});
        for (int c = 0; c < ColumnCount; ++c)
            r.cells.append({report::literalText(row.texts[c]), Align::Left, row.differs[c]});
        table.rows.append(r);
    }
    page.items.append(table);
    return page;
}

} // namespace tavix::compare
