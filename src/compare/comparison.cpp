#include "compare/comparison.h"

namespace tavix::compare {

namespace {

// Rows that are always shown; the others only where they differ.
bool alwaysShown(Field field)
{
    return field != Field::MeasuringMode && field != Field::Other;
}

// A text as it stands on the page: "[" would start a report variable.
QString literal(const QString &text)
{
    return QString(text).replace(QLatin1Char('['), QLatin1String("[["));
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
    if (!screen || !device)
        return changes;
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
    const QColor ink(0x1f, 0x4e, 0x79);
    const QColor grey(0x45, 0x5a, 0x64);

    report::ReportTemplate page;
    ReportItem title = report::newItem(report::ItemKind::Text, Left, 15);
    title.width = Width;
    title.height = 10;
    title.text = literal(texts.title);
    title.fontSize = 16;
    title.bold = true;
    title.color = ink;
    page.items.append(title);

    ReportItem subtitle = report::newItem(report::ItemKind::Text, Left, 26);
    subtitle.width = Width;
    subtitle.height = 16;
    subtitle.text = literal(texts.subtitle);
    subtitle.fontSize = 9;
    subtitle.color = grey;
    page.items.append(subtitle);

    ReportItem table = report::newItem(report::ItemKind::Table, Left, 46);
    table.columns = {48, 44, 44, 44};
    table.rowHeight = 7;
    table.fontSize = 8.5;
    table.border = QColor(0xc5, 0xd1, 0xdc);
    table.borderWidth = 0.2;
    table.headerFill = ink;
    table.headerColor = Qt::white;
    table.stripeFill = QColor(0xf1, 0xf5, 0xf9);
    table.rows.clear();

    report::TableRow header;
    header.header = true;
    header.cells.append({literal(texts.fieldHeading)});
    for (const QString &h : texts.headings)
        header.cells.append({literal(h)});
    table.rows.append(header);

    report::TableRow sums;
    sums.cells.append({literal(texts.checksum)});
    const auto &screen = m_blocks[index(Column::Screen)];
    for (int c = 0; c < ColumnCount; ++c) {
        const bool differs = c != index(Column::Screen) && screen && m_blocks[c] && m_blocks[c]->crc() != screen->crc();
        sums.cells.append({literal(heading(Column(c))), Align::Left, differs});
    }
    table.rows.append(sums);

    for (const ComparisonRow &row : rows(onlyDifferences)) {
        report::TableRow r;
        r.cells.append({literal(fieldLabel(row.field))});
        for (int c = 0; c < ColumnCount; ++c)
            r.cells.append({literal(row.texts[c]), Align::Left, row.differs[c]});
        table.rows.append(r);
    }
    page.items.append(table);
    return page;
}

} // namespace tavix::compare
