#pragma once

// The comparison of up to three configurations: the one on the screen, the
// device's and a file's. Rows per field with each column's text and whether
// it differs from the screen, the list of what a write would change on the
// device, and the comparison as a report page. Plain module: QtCore, and
// QtGui for the page.

#include "compare/configfields.h"
#include "report/reporttemplate.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tavix::compare {

enum class Column { Screen = 0, Device = 1, File = 2 };
inline constexpr int ColumnCount = 3;

struct ComparisonRow
{
    Field field = Field::Range;
    std::array<QString, ColumnCount> texts;       // empty where a column has no configuration
    std::array<bool, ColumnCount> differs{};      // from the screen; never for the screen itself
    bool anyDifference = false;                   // between any two columns shown
};

// One field as it changes: the label, the old and the new text.
struct FieldChange
{
    Field field = Field::Range;
    QString oldText;
    QString newText;
};

class Comparison
{
public:
    void setBlock(Column column, const wire::ConfigBlock &block);
    // No configuration in the column; `note` says why ("Lese …", the reason a
    // file was refused, "Gerät getrennt").
    void clear(Column column, const QString &note = QString());
    const std::optional<wire::ConfigBlock> &block(Column column) const { return m_blocks[index(column)]; }
    QString note(Column column) const { return m_notes[index(column)]; }
    // The column's checksum ("0x1E05"), or its note.
    QString heading(Column column) const;

    // One row per field. The rows of fields no control shows (measuring mode,
    // the remaining values) appear only where they differ. With
    // onlyDifferences, rows whose columns all agree are left out.
    QList<ComparisonRow> rows(bool onlyDifferences = false) const;

    // What writing the screen's configuration changes in the device's; empty
    // when there is nothing to change or no device column.
    QList<FieldChange> changesOnWrite() const;

    // The comparison as an A4 page: a title, when and what was compared, and
    // a table with a row per field. Cells that differ from the screen are bold.
    struct PageTexts
    {
        QString title;
        QString subtitle;                           // date and time, device, file
        QString fieldHeading;
        std::array<QString, ColumnCount> headings;  // column titles
        QString checksum;                           // label of the checksum row
    };
    report::ReportTemplate page(const PageTexts &texts, bool onlyDifferences) const;

private:
    static int index(Column c) { return int(c); }

    std::array<std::optional<wire::ConfigBlock>, ColumnCount> m_blocks;
    std::array<QString, ColumnCount> m_notes;
};

} // namespace tavix::compare
