/*
 * Reads report templates from XML into a ReportTemplate and writes them back. Parser walks the
 * document with one QXmlStreamReader: each read* method consumes one element up to its end tag,
 * and the first fault is recorded by fail() with the reader's line and column. parseTemplate
 * screens the bytes for size and control characters before parsing, and loadTemplate reads at most
 * one byte past the size limit. Writer emits the same elements and attributes. It leaves out
 * attributes that hold their default, and on reading, an absent attribute leaves the item's field
 * as it was. loadMessage turns a LoadResult into the text shown to the user.
 */
#include "report/templatefile.h"

#include "app/safefile.h"
#include "i18n/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

using tavix::i18n::rs;

namespace tavix::report {

namespace {

// Numbers are written with at most three decimals, so the size and page-edge checks allow this
// much slack. Without it, a value just at a limit could fail after a write and a fresh read.
constexpr double Tolerance = 0.001; // mm; rounding in a written number

// The index in each array is the enum value, both when Parser::choice reads it and when
// Writer::choice writes it, so each array's order must match its enum.
const char *const AlignNames[] = {"left", "center", "right"};
const char *const VAlignNames[] = {"top", "middle", "bottom"};
const char *const FontNames[] = {"sans", "serif", "mono"};

bool looksLikeText(const QByteArray &bytes)
{
    // Tab, LF and CR are the control bytes a template may hold.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Any other byte below 0x20 makes the file not text. A UTF-16 file, for example, has zero
        // bytes between its ASCII characters and is refused as NotText.
        if (byte < 0x20 && byte != 0x09 && byte != 0x0a && byte != 0x0d)
            return false;
    }
    return true;
}

// A plain decimal number: digits, an optional sign and one optional full
// stop. No exponent, no "inf", no locale.
std::optional<double> parseNumber(QStringView text)
{
    qsizetype i = 0;
    // "+.5" and "-12.25" pass this scan. "1.2.3" fails at the second full stop, and "1e3" or
    // "12,5" fail at their first foreign character.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            digit = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A text without any digit, such as "", "-" or ".", is refused.
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    // A digit string long enough to overflow gives a value that is not finite, which is refused
    // here.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

class Parser
{
public:
    // The folder is kept in the result because readImage resolves each image source against it.
    Parser(const QByteArray &bytes, QString folder) : m_xml(bytes) { m_result.report.folder = std::move(folder); }

    LoadResult run()
    {
        // When a fault has been recorded, the items read so far are cleared.
        readTemplate();
        // Half a template is never used.
        if (!m_result.ok())
            m_result.report.items.clear();
        return std::move(m_result);
    }

private:
    // The first fault counts; everything after it is not read.
    bool fail(LoadProblem problem, const QString &detail)
    {
        // A later fault leaves the first one's problem and position untouched.
        if (m_result.problem == LoadProblem::None) {
            m_result.problem = problem;
            m_result.line = m_xml.lineNumber();
            m_result.column = m_xml.columnNumber();
            m_result.detail = detail;
        }
        // Always false, so that callers can write "return invalid(...)" and stop the chain of &&
        // checks at once.
        return false;
    }

    // The detail is the reader's own error text, with the reader's position.
    bool damaged() { return fail(LoadProblem::Damaged, m_xml.errorString()); }

    bool invalid(const QString &detail) { return fail(LoadProblem::Invalid, detail); }

    QString element() const { return m_xml.name().toString(); }

    bool badValue(const QString &attribute, const QString &value)
    {
        // The value is quoted as written, untrimmed, together with the attribute and element
        // names.
        return invalid(rs("unit1.rsvorlagewert").arg(value, attribute, element()));
    }

    // Refuses attributes the element does not know.
    bool onlyKnownAttributes(std::initializer_list<const char *> known)
    {
        for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
            bool isKnown = false;
            for (const char *name : known)
                isKnown = isKnown || attribute.name() == QLatin1String(name);
            // An attribute in a namespace is refused even when its local name is known, e.g. a
            // prefixed x bound to some namespace.
            if (!isKnown || !attribute.namespaceUri().isEmpty())
                return invalid(rs("unit1.rsvorlageattribut").arg(attribute.qualifiedName().toString(), element()));
        }
        return true;
    }

    // Absent and empty are kept apart: an absent attribute gives nullopt, while an empty one gives
    // an empty string, which the number and flag checks then refuse.
    std::optional<QString> attribute(const char *name) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(QLatin1String(name)))
            return std::nullopt;
        return attributes.value(QLatin1String(name)).toString();
    }

    bool required(const char *name, double min, double max, double *out)
    {
        // Absence is a fault here; a present value goes on to the same range check as an optional
        // one.
        if (!attribute(name))
            return invalid(rs("unit1.rsvorlagefehlt").arg(QLatin1String(name), element()));
        return number(name, min, max, out);
    }

    // An absent attribute succeeds and leaves *out unchanged, so the field keeps its default. The
    // value is trimmed before parsing, so " 12.5 " is accepted. Both bounds are inclusive.
    bool number(const char *name, double min, double max, double *out)
    {
        const std::optional<QString> text = attribute(name);
        if (!text)
            return true;
        const std::optional<double> value = parseNumber(QStringView(*text).trimmed());
        if (!value || *value < min || *value > max)
            return badValue(QLatin1String(name), *text);
        *out = *value;
        return true;
    }

    bool flag(const char *name, bool *out)
    {
        const std::optional<QString> text = attribute(name);
        if (!text)
            return true;
        // The spellings must match exactly: "True" or "yes" is refused.
        if (*text == u"true" || *text == u"1")
            *out = true;
        else if (*text == u"false" || *text == u"0")
            *out = false;
        else
            return badValue(QLatin1String(name), *text);
        return true;
    }

    // "#rrggbb", "#aarrggbb" or a colour name; "none" for no colour.
    bool colour(const char *name, QColor *out)
    {
        const std::optional<QString> text = attribute(name);
        if (!text)
            return true;
        // "none" stores an invalid QColor, which stands for no colour and is written back as
        // "none".
        if (*text == u"none") {
            *out = QColor();
            return true;
        }
        const QColor parsed = QColor::fromString(*text);
        if (!parsed.isValid())
            return badValue(QLatin1String(name), *text);
        // Eight bits a channel, as it is painted and written back: a finer
        // "#rrrgggbbb" would otherwise change on its way through the designer.
        *out = QColor::fromRgba(parsed.rgba());
        return true;
    }

    template <typename Enum, std::size_t N>
    bool choice(const char *name, const char *const (&names)[N], Enum *out)
    {
        const std::optional<QString> text = attribute(name);
        if (!text)
            return true;
        // Names must match exactly, case included, and the matching index becomes the enum value.
        for (std::size_t i = 0; i < N; ++i) {
            if (*text == QLatin1String(names[i])) {
                *out = static_cast<Enum>(i);
                return true;
            }
        }
        return badValue(QLatin1String(name), *text);
    }

    bool box(ReportItem &item)
    {
        // All four values are required. Overflow past the page edge is checked later by onPage,
        // once the whole item is known.
        if (!required("x", 0, PageWidth, &item.x) || !required("y", 0, PageHeight, &item.y)
            || !required("width", 0, PageWidth, &item.width) || !required("height", 0, PageHeight, &item.height))
            return false;
        for (const auto &[name, size] : {std::pair{"width", item.width}, std::pair{"height", item.height}}) {
            // With Tolerance, a size written three decimals below MinItemSize still passes, while
            // a smaller one is refused.
            if (size < MinItemSize - Tolerance)
                return invalid(rs("unit1.rsvorlageklein")
                                   .arg(QLatin1String(name), element(), QString::number(MinItemSize)));
        }
        return true;
    }

    bool textStyle(ReportItem &item)
    {
        // The checks run left to right and the first fault stops them. A font size outside 4 to 96
        // is refused.
        return number("size", 4, 96, &item.fontSize) && flag("bold", &item.bold) && flag("italic", &item.italic)
            && choice("font", FontNames, &item.font) && colour("color", &item.color);
    }

    bool frame(ReportItem &item)
    {
        return colour("fill", &item.fill) && colour("border", &item.border)
            && number("border-width", 0, 5, &item.borderWidth);
    }

    bool onPage(const ReportItem &item)
    {
        // The item's bounds may stick out past the page edge by no more than Tolerance on each
        // side.
        const QRectF box = item.bounds();
        if (box.left() < -Tolerance || box.top() < -Tolerance || box.right() > PageWidth + Tolerance
            || box.bottom() > PageHeight + Tolerance)
            return invalid(rs("unit1.rsvorlageseite").arg(element()));
        return true;
    }

    // Reads up to the element's end; only white space and comments may stand
    // in it. Called on a start element.
    bool empty()
    {
        const QString name = element();
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::StartElement:
                return invalid(rs("unit1.rsvorlageelement").arg(element()));
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return invalid(rs("unit1.rsvorlagetext").arg(name));
                break;
            default:
                break;
            }
        }
        // Input that ends before the end tag is a damaged file, reported with the reader's error.
        return damaged();
    }

    // The text content of an element without children, trimmed. A carriage
    // return given as "&#13;" is a line end like any other: written back
    // unescaped, it would read as a line feed the next time.
    bool content(QString *out)
    {
        QString text;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndElement:
                // "\r\n" is turned into one line feed first, then each lone "\r". For example,
                // "a\r\nb\rc" becomes "a\nb\nc". In the other order, "\r\n" would become two line
                // ends.
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                text.replace(u'\r', u'\n');
                *out = text.trimmed();
                return true;
            case QXmlStreamReader::StartElement:
                return invalid(rs("unit1.rsvorlageelement").arg(element()));
            case QXmlStreamReader::Characters:
                // The text may arrive in several pieces, so they are appended until the end tag.
                text += m_xml.text();
                break;
            default:
                break;
            }
        }
        return damaged();
    }

    // Runs `child` for each child element; text between them is refused.
    template <typename Child>
    bool children(Child child)
    {
        // Each call to child must consume its element up to the matching end tag, so that the next
        // EndElement seen here is this element's own.
        const QString name = element();
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::StartElement:
                if (!child())
                    return false;
                break;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return invalid(rs("unit1.rsvorlagetext").arg(name));
                break;
            // A DTD found here is refused rather than read.
            case QXmlStreamReader::DTD:
                return invalid(rs("unit1.rsvorlagedtd"));
            default:
                break;
            }
        }
        return damaged();
    }

    bool readText(ReportItem &item)
    {
        item.kind = ItemKind::Text;
        // content must come last, because it reads through the end tag. The attribute checks
        // before it need the reader still on the start tag.
        return onlyKnownAttributes({"x", "y", "width", "height", "size", "bold", "italic", "font", "color", "align",
                                    "valign", "fill", "border", "border-width"})
            && box(item) && textStyle(item) && frame(item) && choice("align", AlignNames, &item.align)
            && choice("valign", VAlignNames, &item.valign) && onPage(item) && content(&item.text);
    }

    bool readLine(ReportItem &item)
    {
        item.kind = ItemKind::Line;
        // The start point is stored in x and y and the end point in x2 and y2; the thickness goes
        // into borderWidth.
        return onlyKnownAttributes({"x1", "y1", "x2", "y2", "color", "thickness"})
            && required("x1", 0, PageWidth, &item.x) && required("y1", 0, PageHeight, &item.y)
            && required("x2", 0, PageWidth, &item.x2) && required("y2", 0, PageHeight, &item.y2)
            && colour("color", &item.color) && number("thickness", 0, 5, &item.borderWidth) && longEnough(item)
            && empty();
    }

    bool longEnough(const ReportItem &line)
    {
        // The line's length is measured. For example, from (0,0) to (3,4) it is 5, which is then
        // compared against MinItemSize less Tolerance.
        if (std::hypot(line.x2 - line.x, line.y2 - line.y) < MinItemSize - Tolerance)
            return invalid(rs("unit1.rsvorlagelinie").arg(QString::number(MinItemSize)));
        return true;
    }

    bool readRect(ReportItem &item)
    {
        item.kind = ItemKind::Rect;
        // The border is set to black before frame() reads it, so a rectangle with no border
        // attribute is drawn in black. Writer leaves out black for a rectangle for the same
        // reason.
        item.border = Qt::black;
        return onlyKnownAttributes({"x", "y", "width", "height", "fill", "border", "border-width", "radius"})
            && box(item) && frame(item) && number("radius", 0, 50, &item.radius) && onPage(item) && empty();
    }

    bool readImage(ReportItem &item)
    {
        item.kind = ItemKind::Image;
        if (!onlyKnownAttributes({"x", "y", "width", "height", "src"}) || !box(item) || !onPage(item))
            return false;
        const std::optional<QString> source = attribute("src");
        if (!source || source->trimmed().isEmpty())
            return invalid(rs("unit1.rsvorlagefehlt").arg(QStringLiteral("src"), element()));
        item.source = *source;
        // A picture that cannot be read does not stop the report; the
        // page shows a placeholder with the file's name in its place.
        // Only a file of sensible size is read: a device or a pipe named
        // here would keep the reader waiting for ever.
        const QFileInfo file(QDir(m_result.report.folder).filePath(item.source));
        if (file.isFile() && file.size() <= MaxImageSize) {
            QImageReader reader(file.filePath());
            reader.setAutoTransform(true);
            // When the file is missing, too large or unreadable, item.image stays a null image.
            item.image = reader.read();
        }
        return empty();
    }

    bool readCell(TableRow &row, int columns)
    {
        if (element() != u"cell")
            return invalid(rs("unit1.rsvorlageelement").arg(element()));
        // The number of column widths limits the cells in a row: a row may hold fewer cells, but a
        // cell past that count is refused.
        if (row.cells.size() >= columns)
            return invalid(rs("unit1.rsvorlagezellen").arg(columns));
        TableCell cell;
        if (!onlyKnownAttributes({"align", "bold"}) || !choice("align", AlignNames, &cell.align)
            || !flag("bold", &cell.bold))
            return false;
        const bool ok = content(&cell.text);
        // The cell is appended even when its content failed. Any fault later clears all items in
        // run.
        row.cells.append(cell);
        return ok;
    }

    bool readRow(ReportItem &table)
    {
        if (element() != u"row")
            return invalid(rs("unit1.rsvorlageelement").arg(element()));
        // The limit is tested before a row is read, so a table holds at most MaxRows rows.
        if (table.rows.size() >= MaxRows)
            return invalid(rs("unit1.rsvorlagezuviel").arg(MaxRows).arg(element()));
        TableRow row;
        if (!onlyKnownAttributes({"header"}) || !flag("header", &row.header))
            return false;
        // The column count comes from columnWidths, which readTable runs before any row is read.
        const int columns = int(table.columns.size());
        const bool ok = children([&] { return readCell(row, columns); });
        table.rows.append(row);
        return ok;
    }

    bool columnWidths(ReportItem &table)
    {
        const std::optional<QString> text = attribute("columns");
        if (!text)
            return invalid(rs("unit1.rsvorlagefehlt").arg(QStringLiteral("columns"), element()));
        // For example, "20, 35.5,40" gives three columns. An empty attribute splits into one empty
        // part, which parseNumber refuses.
        const QStringList parts = text->split(QLatin1Char(','));
        if (parts.size() > MaxColumns)
            return badValue(QStringLiteral("columns"), *text);
        for (const QString &part : parts) {
            const std::optional<double> width = parseNumber(QStringView(part).trimmed());
            // Each width must lie between 1 and PageWidth.
            if (!width || *width < 1 || *width > PageWidth)
                return badValue(QStringLiteral("columns"), *text);
            table.columns.append(*width);
        }
        return true;
    }

    bool readTable(ReportItem &item)
    {
        item.kind = ItemKind::Table;
        // The border is cleared before reading, so a table with no border attribute has none. The
        // writer compares with an invalid colour to match.
        item.border = QColor();
        if (!onlyKnownAttributes({"x", "y", "columns", "row-height", "size", "bold", "italic", "font", "color",
                                  "border", "border-width", "header-fill", "header-color", "stripe-fill"})
            || !required("x", 0, PageWidth, &item.x) || !required("y", 0, PageHeight, &item.y)
            || !columnWidths(item) || !number("row-height", 2, 100, &item.rowHeight) || !textStyle(item)
            || !colour("border", &item.border) || !number("border-width", 0, 5, &item.borderWidth)
            || !colour("header-fill", &item.headerFill) || !colour("header-color", &item.headerColor)
            || !colour("stripe-fill", &item.stripeFill))
            return false;
        // The position of the table's start tag, for a table too large for the page.
        const qint64 line = m_xml.lineNumber();
        const qint64 column = m_xml.columnNumber();
        const QString name = element();
        if (!children([&] { return readRow(item); }))
            return false;
        // The page check runs only after the rows are read. The fault is placed at the start tag
        // saved above, not at the end tag where the reader now stands.
        if (!onPage(item)) {
            m_result.line = line;
            m_result.column = column;
            m_result.detail = rs("unit1.rsvorlageseite").arg(name);
            return false;
        }
        return true;
    }

    bool readItem()
    {
        // The count is tested before the element is read, so a template holds at most MaxItems
        // items.
        if (m_result.report.items.size() >= MaxItems)
            return invalid(rs("unit1.rsvorlagezuviel").arg(MaxItems).arg(QLatin1String(RootElement)));
        ReportItem item;
        const QStringView name = m_xml.name();
        bool ok = false;
        if (name == u"text")
            ok = readText(item);
        else if (name == u"line")
            ok = readLine(item);
        else if (name == u"rect")
            ok = readRect(item);
        else if (name == u"image")
            ok = readImage(item);
        else if (name == u"table")
            ok = readTable(item);
        else
            return invalid(rs("unit1.rsvorlageelement").arg(element()));
        // Only a fully read item is kept.
        if (ok)
            m_result.report.items.append(item);
        return ok;
    }

    void readTemplate()
    {
        // Up to the root element: the declaration, comments, nothing else.
        while (!m_xml.atEnd() && !m_xml.isStartElement()) {
            if (m_xml.readNext() == QXmlStreamReader::DTD) {
                invalid(rs("unit1.rsvorlagedtd"));
                return;
            }
        }
        // An error, or the end of input before any element, makes the file damaged.
        if (m_xml.hasError() || !m_xml.isStartElement()) {
            damaged();
            return;
        }
        // A root with another name, or in a namespace, is Foreign, and its qualified name becomes
        // the detail.
        if (m_xml.name() != QLatin1String(RootElement) || !m_xml.namespaceUri().isEmpty()) {
            fail(LoadProblem::Foreign, m_xml.qualifiedName().toString());
            return;
        }
        const std::optional<QString> version = attribute("version");
        if (!version) {
            invalid(rs("unit1.rsvorlagefehlt").arg(QStringLiteral("version"), element()));
            return;
        }
        // The version is compared as text, so it must be written exactly as QString::number gives
        // it. A leading zero or a decimal point makes it WrongVersion.
        if (*version != QString::number(FormatVersion)) {
            fail(LoadProblem::WrongVersion, *version);
            return;
        }
        if (!onlyKnownAttributes({"version", "title"}))
            return;
        // A missing title gives an empty one, and Writer leaves an empty title out.
        m_result.report.title = attribute("title").value_or(QString());
        if (!children([this] { return readItem(); }))
            return;
        // After the root: comments and white space only; the parser refuses
        // anything else.
        while (!m_xml.atEnd())
            m_xml.readNext();
        // Content after the root that the reader refuses shows up here as a damaged file.
        if (m_xml.hasError())
            damaged();
    }

    QXmlStreamReader m_xml;
    LoadResult m_result;
};

// A number as the file writes it: at most three decimals, no trailing zeros.
QString numberText(double value)
{
    // For example, 2.5 becomes "2.500" and then "2.5"; 3.0 becomes "3.", then "3". A tiny negative
    // such as -0.0001 becomes "-0" and is written as "0".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString colourText(const QColor &colour)
{
    if (!colour.isValid())
        return QStringLiteral("none");
    // Opaque colours are written as "#rrggbb"; any other alpha is written as "#aarrggbb", so that
    // it survives a fresh read.
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

class Writer
{
public:
    explicit Writer(QByteArray *out) : m_xml(out)
    {
        // Each element is written on its own line, indented by two spaces.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const ReportTemplate &report)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QLatin1String(RootElement));
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
        // The title is left out when empty; reading it back then gives an empty title again.
        if (!report.title.isEmpty())
            m_xml.writeAttribute(QStringLiteral("title"), report.title);
        for (const ReportItem &item : report.items)
            writeItem(item);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // This overload always writes its value, and is used for the attributes the parser requires.
    void number(const char *name, double value) { m_xml.writeAttribute(QLatin1String(name), numberText(value)); }

    // Attributes that hold their default are left out, so the file stays short.
    void number(const char *name, double value, double fallback)
    {
        if (value != fallback)
            number(name, value);
    }

    void flag(const char *name, bool value)
    {
        // Only true is written. An absent flag leaves the reader's field unchanged.
        if (value)
            m_xml.writeAttribute(QLatin1String(name), QStringLiteral("true"));
    }

    void colour(const char *name, const QColor &value, const QColor &fallback)
    {
        // The colour is written only when it differs from the fallback; an invalid colour is
        // written as "none".
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), colourText(value));
    }

    template <typename Enum, std::size_t N>
    void choice(const char *name, const char *const (&names)[N], Enum value)
    {
        // Index 0 is left out; any other value is written by its name from the array.
        if (static_cast<std::size_t>(value) != 0)
            m_xml.writeAttribute(QLatin1String(name), QLatin1String(names[static_cast<std::size_t>(value)]));
    }

    void box(const ReportItem &item)
    {
        // All four are always written, as the parser requires each of them.
        number("x", item.x);
        number("y", item.y);
        number("width", item.width);
        number("height", item.height);
    }

    void textStyle(const ReportItem &item)
    {
        // A font size of 10 and the colour black are left out.
        number("size", item.fontSize, 10);
        flag("bold", item.bold);
        flag("italic", item.italic);
        choice("font", FontNames, item.font);
        colour("color", item.color, Qt::black);
    }

    void writeItem(const ReportItem &item)
    {
        // A default-constructed ReportItem gives the fallbacks for the width and the row-height,
        // so writing leaves out exactly those values.
        const ReportItem defaults;
        switch (item.kind) {
        case ItemKind::Text:
            m_xml.writeStartElement(QStringLiteral("text"));
            box(item);
            textStyle(item);
            choice("align", AlignNames, item.align);
            choice("valign", VAlignNames, item.valign);
            colour("fill", item.fill, QColor());
            colour("border", item.border, QColor());
            number("border-width", item.borderWidth, defaults.borderWidth);
            // writeCharacters escapes the text as needed, so the text reads back as the same
            // characters.
            m_xml.writeCharacters(item.text);
            m_xml.writeEndElement();
            break;
        case ItemKind::Line:
            // A line, rectangle or image has no content, so an empty element is written and its
            // attributes follow it.
            m_xml.writeEmptyElement(QStringLiteral("line"));
            number("x1", item.x);
            number("y1", item.y);
            number("x2", item.x2);
            number("y2", item.y2);
            colour("color", item.color, Qt::black);
            number("thickness", item.borderWidth, defaults.borderWidth);
            break;
        case ItemKind::Rect:
            m_xml.writeEmptyElement(QStringLiteral("rect"));
            box(item);
            colour("fill", item.fill, QColor());
            colour("border", item.border, Qt::black);
            number("border-width", item.borderWidth, defaults.borderWidth);
            number("radius", item.radius, 0);
            break;
        case ItemKind::Image:
            m_xml.writeEmptyElement(QStringLiteral("image"));
            box(item);
            // The source is always written, even when the image could not be read, as the parser
            // requires it.
            m_xml.writeAttribute(QStringLiteral("src"), item.source);
            break;
        case ItemKind::Table:
            writeTable(item, defaults);
            break;
        }
    }

    void writeTable(const ReportItem &item, const ReportItem &defaults)
    {
        m_xml.writeStartElement(QStringLiteral("table"));
        number("x", item.x);
        number("y", item.y);
        QStringList widths;
        for (const double width : item.columns)
            widths.append(numberText(width));
        // The widths are joined with commas, e.g. 20 and 35.5 give "20,35.5"; the parser splits on
        // the same comma.
        m_xml.writeAttribute(QStringLiteral("columns"), widths.join(QLatin1Char(',')));
        number("row-height", item.rowHeight, defaults.rowHeight);
        textStyle(item);
        colour("border", item.border, QColor());
        number("border-width", item.borderWidth, defaults.borderWidth);
        colour("header-fill", item.headerFill, QColor());
        colour("header-color", item.headerColor, defaults.headerColor);
        colour("stripe-fill", item.stripeFill, QColor());
        for (const TableRow &row : item.rows) {
            m_xml.writeStartElement(QStringLiteral("row"));
            flag("header", row.header);
            for (const TableCell &cell : row.cells) {
                m_xml.writeStartElement(QStringLiteral("cell"));
                choice("align", AlignNames, cell.align);
                flag("bold", cell.bold);
                m_xml.writeCharacters(cell.text);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

LoadResult parseTemplate(const QByteArray &bytes, const QString &folder)
{
    LoadResult result;
    // Oversized or non-text bytes are refused before any XML is read; line and column then stay as
    // LoadResult sets them.
    if (bytes.size() > MaxTemplateSize)
        result.problem = LoadProblem::TooLarge;
    else if (!looksLikeText(bytes))
        result.problem = LoadProblem::NotText;
    else
        return Parser(bytes, folder).run();
    return result;
}

LoadResult loadTemplate(const QString &path)
{
    LoadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = LoadProblem::CannotRead;
        result.detail = file.errorString();
        return result;
    }
    // One byte more than allowed tells a file that is too large, whatever
    // size it claims.
    const QByteArray bytes = file.read(MaxTemplateSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.problem = LoadProblem::CannotRead;
        result.detail = file.errorString();
        return result;
    }
    // The file's absolute folder becomes the base for relative image sources.
    return parseTemplate(bytes, QFileInfo(path).absolutePath());
}

QString loadMessage(const QString &path, const LoadResult &result)
{
    QString reason;
    switch (result.problem) {
    case LoadProblem::None:
        return {};
    case LoadProblem::CannotRead:
        reason = result.detail;
        break;
    case LoadProblem::TooLarge:
        reason = rs("unit1.rsvorlagezugross");
        break;
    case LoadProblem::NotText:
        reason = rs("unit1.rskeintextdatei");
        break;
    case LoadProblem::Damaged:
        reason = rs("unit1.rsvorlagebeschaedigt").arg(result.detail);
        break;
    case LoadProblem::Foreign:
        reason = rs("unit1.rsvorlagefremd");
        break;
    case LoadProblem::WrongVersion:
        reason = rs("unit1.rsvorlageversion").arg(result.detail, QString::number(FormatVersion));
        break;
    case LoadProblem::Invalid:
        reason = result.detail;
        break;
    }
    // The line and column are prefixed only when a line was recorded, and never for Foreign, whose
    // detail is the root element's name.
    if (result.line > 0 && result.problem != LoadProblem::Foreign)
        reason = rs("unit1.rsvorlagezeile").arg(result.line).arg(result.column) + reason;
    // The message states that the template was not loaded, then gives the path in native
    // separators and the reason, each on its own line.
    return rs("unit1.rsvorlagenichtgeladen") + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n')
        + reason;
}

QByteArray writeTemplate(const ReportTemplate &report)
{
    QByteArray bytes;
    Writer(&bytes).write(report);
    return bytes;
}

bool saveTemplate(const QString &path, const ReportTemplate &report, QString *reason)
{
    // The bytes are built in full first, then handed to writeFileSafely, which fills in reason.
    return writeFileSafely(path, writeTemplate(report), reason);
}

} // namespace tavix::report
