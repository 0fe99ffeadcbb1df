/*
 * Turns a report page into painter calls. paintReport sets antialiasing and hands each item, in
 * order, to a PagePainter. PagePainter converts millimetres to device pixels with one scale fixed
 * when it is built, and picks the drawing by the item's kind. Text items and table cells both go
 * through setText: it wraps or elides plain text and, for texts with noted path spans, hands over
 * to setWithPaths, which shortens folders and then the font until each file name stays on one
 * line. drawSetting then places the resulting whole lines. paintReportFitted, renderPage and
 * writePdf prepare a scaled painter, a white image or an A4 PDF writer, and each ends in
 * paintReport.
 */
#include "report/reportpainter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>

namespace tavix::report {

namespace {

// Both paddings are added in page millimetres before device() converts them, so the gap grows with
// the zoom just as the text does.
constexpr double CellPadding = 1.5; // mm, left and right of a table cell's text
constexpr double TextPadding = 1.5; // mm, around a framed or filled text

// U+2026, the single-character horizontal ellipsis, marks the place where shortened() removed part
// of a folder.
constexpr QChar Ellipsis(0x2026);
// A file name that does not fit otherwise gets a smaller font, down to this.
constexpr double SmallestPointSize = 2;

// The lines of a text broken to a width; a word longer than a line is
// broken where it must. Each line's start in the text is noted.
QStringList wrapped(const QString &text, const QFont &font, const QPaintDevice *device, double width,
                    QList<qsizetype> *starts)
{
    // QTextLayout breaks lines at LineSeparator, not at a plain newline, so newlines are swapped.
    // The swap is one character for one, so each line's textStart still indexes the original text.
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Each createLine takes the next part of the text at the width set on it; an invalid line
    // means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        // Because part is cut from the original text, this drops both the spaces at a wrap point
        // and the newline that ended a line, while the recorded start stays as it was.
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines.append(part);
        // The starts come out in ascending order, which the binary search in setWithPaths relies
        // on.
        starts->append(line.textStart());
    }
    layout.endLayout();
    return lines;
}

// How many lines of a font a box of this height takes.
qsizetype linesInHeight(const QFontMetricsF &metrics, double height)
{
    // n lines need n × lineSpacing − leading, so (height + leading) / lineSpacing lines fit. The
    // 0.001 keeps an exact fit from being lost to rounding, and one line is always granted.
    // Example: lineSpacing 5, leading 1 and height 14 give 15 / 5 = 3 lines.
    return std::max<qsizetype>(1, qsizetype((height + metrics.leading()) / metrics.lineSpacing() + 0.001));
}

// A text whose paths lost `cut` characters of their folders each, from the
// folder's middle, marked by an ellipsis; `names` are where the file names
// (with the separator before them) now stand.
struct Shortened
{
    QString text;
    // Each span starts at the separator before the name, or at the name when the path has none,
    // and it indexes text, not the original.
    QList<TextSpan> names;
};

// Rebuilds the text span by span: the plain text between paths, then each path with its folder
// shortened, then the rest. The copy position only moves forward, so the spans are expected in
// text order.
Shortened shortened(const QString &text, const QList<TextSpan> &paths, qsizetype cut)
{
    Shortened result;
    qsizetype done = 0;
    for (const TextSpan &span : paths) {
        const QString path = text.mid(span.start, span.length);
        // Takes the later of the last slash and the last backslash; it is -1 when there is
        // neither, so the whole path is the name and nothing is cut.
        const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        QString folder = path.left(std::max<qsizetype>(separator, 0));
        // The name keeps its separator in front, so a shortened path reads as head, ellipsis,
        // tail, separator and name.
        const QString name = path.mid(std::max<qsizetype>(separator, 0));
        if (cut > 0 && !folder.isEmpty()) {
            // keep is what remains after the cut and is never negative. Example: a 10-character
            // folder with cut 4 gives keep 6, a head of 3 and a tail of 3.
            const qsizetype keep = folder.size() - std::min(cut, folder.size());
            // The head takes the odd character. With a cut at least as long as the folder, head
            // and tail are both empty and the folder becomes the ellipsis alone.
            QString head = folder.left((keep + 1) / 2);
            QString tail = folder.right(keep / 2);
            // Never half a character.
            if (!head.isEmpty() && head.back().isHighSurrogate())
                head.chop(1);
            if (!tail.isEmpty() && tail.front().isLowSurrogate())
                tail.remove(0, 1);
            folder = head + Ellipsis + tail;
        }
        result.text += QStringView(text).mid(done, span.start - done);
        result.text += folder;
        // The name's start is read after the shortened folder is appended, so it indexes the new
        // text.
        result.names.append(TextSpan{.start = result.text.size(), .length = name.size()});
        result.text += name;
        done = span.start + span.length;
    }
    result.text += QStringView(text).mid(done);
    return result;
}

// A text with paths, set so that every file name stands whole on one line:
// the folders shorten first, then the font.
TextSetting setWithPaths(const QString &text, const QList<TextSpan> &paths, QFont font, const QPaintDevice *device,
                         const QSizeF &box, bool oneLine)
{
    // The longest path length is enough of a cut to reduce every folder to the ellipsis alone.
    qsizetype longest = 0;
    for (const TextSpan &span : paths)
        longest = std::max(longest, span.length);
    // Each round first tries the strongest cut at the current font. If even that fails, the font
    // shrinks and the round repeats. The loop ends at the latest once the font reaches
    // SmallestPointSize.
    while (true) {
        const QFontMetricsF metrics(font, device);
        const qsizetype room = linesInHeight(metrics, box.height());
        const auto attempt = [&](qsizetype cut, bool *fits) {
            const Shortened candidate = shortened(text, paths, cut);
            TextSetting setting{{}, font};
            // A one-line setting fits only when the joined text's width is within the box. The
            // line is not elided here.
            if (oneLine) {
                setting.lines = {QString(candidate.text).replace(QLatin1Char('\n'), QLatin1Char(' '))};
                *fits = metrics.horizontalAdvance(setting.lines[0]) <= box.width();
                return setting;
            }
            QList<qsizetype> starts;
            setting.lines = wrapped(candidate.text, font, device, box.width(), &starts);
            *fits = setting.lines.size() <= room;
            // A file name broken over two lines is no longer whole.
            for (const TextSpan &name : candidate.names) {
                const auto lineOf = [&starts](qsizetype at) {
                    // upper_bound gives the index of the first line that starts after a position,
                    // so equal results for the name's first and last character put it on one line.
                    // Example: with starts {0, 20}, a name over 18..22 gives 1 and 2, so it does
                    // not fit.
                    return std::upper_bound(starts.begin(), starts.end(), at) - starts.begin();
                };
                *fits = *fits && lineOf(name.start) == lineOf(name.start + name.length - 1);
            }
            // Lines beyond the box are dropped, so even an attempt that does not fit can be
            // printed.
            setting.lines = setting.lines.mid(0, room);
            return setting;
        };
        bool fits = false;
        TextSetting shortest = attempt(longest, &fits);
        // At the smallest font the most-cut setting is taken even when it does not fit. fits is
        // then false, so the search below is skipped and that setting is returned as it is.
        if (fits || font.pointSizeF() <= SmallestPointSize) {
            // The least cut that fits.
            qsizetype low = 0;
            qsizetype high = longest;
            TextSetting best = shortest;
            while (fits && low < high) {
                const qsizetype middle = (low + high) / 2;
                bool middleFits = false;
                TextSetting setting = attempt(middle, &middleFits);
                if (middleFits) {
                    high = middle;
                    best = std::move(setting);
                } else {
                    low = middle + 1;
                }
            }
            return best;
        }
        // The font is ten percent smaller each round and never below the floor, for example 10, 9,
        // then 8.1 points.
        font.setPointSizeF(std::max(SmallestPointSize, font.pointSizeF() * 0.9));
    }
}

// Paints single items for one painter and zoom. It keeps a reference to the painter and computes
// the millimetre scale only once, in its constructor.
class PagePainter
{
public:
    PagePainter(QPainter &painter, double zoom)
        : m_painter(painter), m_zoom(zoom), m_scale(pixelsPerMillimetre(painter.device(), zoom))
    {
    }

    void paint(const ReportItem &item)
    {
        // save and restore around each item keep one item's pen, brush, font and render hints,
        // such as the smooth transform in paintImage, from reaching the next item.
        m_painter.save();
        switch (item.kind) {
        case ItemKind::Text: paintText(item); break;
        case ItemKind::Line: paintLine(item); break;
        case ItemKind::Rect: paintFrame(item.bounds(), item.fill, item.border, item.borderWidth, item.radius); break;
        case ItemKind::Image: paintImage(item); break;
        case ItemKind::Table: paintTable(item); break;
        }
        m_painter.restore();
    }

private:
    // Converts millimetres to device pixels. The painter's own transform, such as the one
    // paintReportFitted sets, applies on top.
    QRectF device(const QRectF &mm) const
    {
        return QRectF(mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
    }

    QPointF device(double x, double y) const { return QPointF(x * m_scale, y * m_scale); }

    // The width is given in mm. Flat caps end a line exactly at its points, and miter joins keep
    // frame corners square.
    QPen pen(const QColor &colour, double widthMm) const
    {
        QPen pen(colour, widthMm * m_scale);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    // A frame lies inside its box: the border is drawn half a pen inwards.
    void paintFrame(const QRectF &mm, const QColor &fill, const QColor &border, double borderWidth, double radius)
    {
        const bool framed = border.isValid() && borderWidth > 0;
        // Example: a 0.3 mm border on a 60 × 20 mm box strokes a 59.7 × 19.7 mm rectangle, and the
        // stroke's outer edge meets the box.
        const double inset = framed ? borderWidth / 2 : 0;
        const QRectF box = device(mm.adjusted(inset, inset, -inset, -inset));
        m_painter.setPen(framed ? pen(border, borderWidth) : QPen(Qt::NoPen));
        m_painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        if (!framed && !fill.isValid())
            return;
        if (radius > 0)
            m_painter.drawRoundedRect(box, radius * m_scale, radius * m_scale);
        else
            m_painter.drawRect(box);
    }

    void paintText(const ReportItem &item)
    {
        // A text's frame always has square corners, because radius 0 is passed.
        paintFrame(item.bounds(), item.fill, item.border, item.borderWidth, 0);
        // Text in a frame or on a fill keeps off its edges.
        const double padding = item.fill.isValid() || item.border.isValid() ? TextPadding : 0;
        const QRectF box = device(item.bounds().adjusted(padding, padding, -padding, -padding));
        m_painter.setPen(item.color);
        // The box is in device pixels, the same units setText measures in on this device. A text
        // item is wrapped rather than kept to one line.
        drawSetting(setText(item.text, item.paths, itemFont(item, m_zoom), m_painter.device(), box.size(), false), box,
                    item.align, item.valign);
    }

    // Whole lines only: a line that does not fit is left out, never cut.
    void drawSetting(const TextSetting &setting, const QRectF &box, Align align, VAlign valign)
    {
        if (setting.lines.isEmpty())
            return;
        const QFontMetricsF metrics(setting.font, m_painter.device());
        // The block's height has no leading after its last line, as in linesInHeight. Example: 3
        // lines, spacing 5, leading 1 give 14.
        const double height = setting.lines.size() * metrics.lineSpacing() - metrics.leading();
        double top = box.top();
        // Top alignment is the default. Because the first line always prints, a block taller than
        // the box starts above the box when aligned to the middle or bottom.
        if (valign == VAlign::Middle)
            top += (box.height() - height) / 2;
        else if (valign == VAlign::Bottom)
            top += box.height() - height;
        m_painter.setFont(setting.font);
        for (qsizetype i = 0; i < setting.lines.size(); ++i) {
            const double width = metrics.horizontalAdvance(setting.lines[i]);
            double left = box.left();
            if (align == Align::Center)
                left += (box.width() - width) / 2;
            else if (align == Align::Right)
                left += box.width() - width;
            // drawText takes a baseline point, so the ascent is added to each line's top.
            m_painter.drawText(QPointF(left, top + i * metrics.lineSpacing() + metrics.ascent()), setting.lines[i]);
        }
    }

    void paintLine(const ReportItem &item)
    {
        // A line with no width or no valid colour draws nothing.
        if (item.borderWidth <= 0 || !item.color.isValid())
            return;
        m_painter.setPen(pen(item.color, item.borderWidth));
        m_painter.drawLine(device(item.x, item.y), device(item.x2, item.y2));
    }

    void paintImage(const ReportItem &item)
    {
        const QRectF box = device(item.bounds());
        // A null image gets a dashed grey box with the file's name in place of the picture.
        if (item.image.isNull()) {
            // The file is missing or unreadable: its name marks the place.
            QPen dashed = pen(Qt::gray, 0.3);
            dashed.setStyle(Qt::DashLine);
            m_painter.setPen(dashed);
            m_painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
            m_painter.drawRect(box);
            // A default ReportItem gives the default sans family; its size is then set to 7 points
            // times the zoom.
            QFont font = itemFont(ReportItem(), m_zoom);
            font.setPointSizeF(7 * m_zoom);
            m_painter.setFont(font);
            m_painter.setPen(Qt::darkGray);
            // TextWrapAnywhere lets a long file name break in the middle of a word inside the box.
            m_painter.drawText(box, Qt::AlignCenter | Qt::TextWrapAnywhere, QFileInfo(item.source).fileName());
            return;
        }
        // The whole picture, as large as the box allows, centred in it.
        QSizeF size = item.image.size();
        // scale with KeepAspectRatio gives the largest size with the image's proportions inside
        // the box. Example: 200 × 100 in a 50 × 50 box becomes 50 × 25, centred 12.5 from the top.
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter.drawImage(target, item.image);
    }

    void paintTable(const ReportItem &item)
    {
        const QFont bodyFont = itemFont(item, m_zoom);
        QFont boldFont = bodyFont;
        boldFont.setBold(true);
        // Header rows are not counted, so the 2nd, 4th and every further even body row of the
        // table gets stripeFill.
        int bodyRow = 0;
        for (int r = 0; r < item.rows.size(); ++r) {
            const TableRow &row = item.rows[r];
            QColor fill;
            if (row.header)
                fill = item.headerFill;
            else if (bodyRow++ % 2 == 1)
                fill = item.stripeFill;
            const QRectF rowBox = item.cellBounds(r, 0).united(item.cellBounds(r, int(item.columns.size()) - 1));
            if (fill.isValid())
                m_painter.fillRect(device(rowBox), fill);
            // Cells beyond the column count are not painted, and a row with fewer cells leaves its
            // last columns empty.
            for (int c = 0; c < row.cells.size() && c < item.columns.size(); ++c) {
                const TableCell &cell = row.cells[c];
                const QFont &font = row.header || cell.bold ? boldFont : bodyFont;
                m_painter.setPen(row.header ? item.headerColor : item.color);
                // Padding is added only left and right; drawSetting centres the line vertically in
                // the row.
                const QRectF box = device(item.cellBounds(r, c).adjusted(CellPadding, 0, -CellPadding, 0));
                QList<TextSpan> paths;
                // Only the path spans noted for this cell are passed on, and their starts index
                // this cell's text.
                for (const TextSpan &span : item.paths) {
                    if (span.row == r && span.column == c)
                        paths.append(span);
                }
                drawSetting(setText(cell.text, paths, font, m_painter.device(), box.size(), true), box, cell.align,
                            VAlign::Middle);
            }
        }
        // The grid is drawn after all fills and texts, so its lines lie on top of them.
        if (!item.border.isValid() || item.borderWidth <= 0 || item.rows.isEmpty())
            return;
        const QRectF all = item.bounds();
        m_painter.setPen(pen(item.border, item.borderWidth));
        m_painter.setBrush(Qt::NoBrush);
        // rows + 1 horizontal and columns + 1 vertical lines run along the cell edges, so each
        // inner edge is drawn once.
        for (int r = 0; r <= item.rows.size(); ++r) {
            const double y = all.top() + r * item.rowHeight;
            m_painter.drawLine(device(all.left(), y), device(all.right(), y));
        }
        double x = all.left();
        for (int c = 0; c <= item.columns.size(); ++c) {
            m_painter.drawLine(device(x, all.top()), device(x, all.bottom()));
            if (c < item.columns.size())
                x += item.columns[c];
        }
    }

    QPainter &m_painter;
    double m_zoom;
    double m_scale;
};

} // namespace

TextSetting setText(const QString &text, const QList<TextSpan> &paths, const QFont &font, const QPaintDevice *device,
                    const QSizeF &box, bool oneLine)
{
    if (text.isEmpty())
        return {{}, font};
    if (!paths.isEmpty())
        return setWithPaths(text, paths, font, device, box, oneLine);
    const QFontMetricsF metrics(font, device);
    if (oneLine) {
        // A text too long loses its middle: its start and end stay readable.
        return {{metrics.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideMiddle,
                                    box.width())},
                font};
    }
    QList<qsizetype> starts;
    // wrapped requires starts, but this path does not read them.
    return {wrapped(text, font, device, box.width(), &starts).mid(0, linesInHeight(metrics, box.height())), font};
}

double pixelsPerMillimetre(const QPaintDevice *device, double zoom)
{
    // Dots per inch divided by 25.4 gives dots per millimetre. Example: 96 dpi at zoom 1 gives
    // about 3.78 pixels per mm. Only the horizontal resolution is read, and it serves both axes.
    return device->logicalDpiX() / 25.4 * zoom;
}

QFont itemFont(const ReportItem &item, double zoom)
{
    QFont font;
    switch (item.font) {
    case FontFamily::Sans:
        // setFamilies lists fallbacks tried in order, and the style hint picks a generic family
        // when none of them is installed.
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case FontFamily::Serif:
        font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                          QStringLiteral("DejaVu Serif")});
        font.setStyleHint(QFont::Serif);
        break;
    case FontFamily::Mono:
        font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::Monospace);
        break;
    }
    // The zoom scales the point size along with the geometry, so text keeps its size relative to
    // the page.
    font.setPointSizeF(item.fontSize * zoom);
    font.setBold(item.bold);
    font.setItalic(item.italic);
    // The same glyph widths on screen and on paper, so a line breaks alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paintReport(QPainter &painter, const ReportTemplate &page, double zoom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter pagePainter(painter, zoom);
    for (const ReportItem &item : page.items)
        pagePainter.paint(item);
    painter.restore();
}

void paintReportFitted(QPainter &painter, const ReportTemplate &page, const QRectF &area)
{
    // perMm is at zoom 1, so a4 is the real page size in device pixels.
    const double perMm = pixelsPerMillimetre(painter.device());
    const QSizeF a4(PageWidth * perMm, PageHeight * perMm);
    // The scale is capped at 1, so a larger area never enlarges the page. Example: an area half as
    // high as A4 gives 0.5.
    double scale = std::min({1.0, area.width() / a4.width(), area.height() / a4.height()});
    // A4 itself, up to rounding of the device's pixels, is printed 1:1.
    if (scale > 0.995)
        scale = 1;
    painter.save();
    // The translation comes before the scale, so the centring offset is in unscaled device pixels.
    // An area of exactly A4 puts the page at its corner.
    painter.translate(area.center() - QPointF(a4.width() * scale / 2, a4.height() * scale / 2));
    painter.scale(scale, scale);
    paintReport(painter, page);
    painter.restore();
}

QImage renderPage(const ReportTemplate &page, double dotsPerInch)
{
    const double perMm = dotsPerInch / 25.4;
    // Example: 300 dpi gives 2480 × 3508 pixels. The dots per metre are set so that the image's
    // logical dpi, which pixelsPerMillimetre reads, matches the size.
    QImage image(qRound(PageWidth * perMm), qRound(PageHeight * perMm), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // paintReport leaves the page's background to the device, so the white comes from this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintReport(painter, page);
    return image;
}

bool writePdf(const ReportTemplate &page, QIODevice *device, const QString &title)
{
    QPdfWriter writer(device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    // With zero margins the painter's origin is the paper's corner, which is what paintReport
    // expects.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // This resolution becomes the writer's logical dpi and so sets the millimetre scale.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tavix-2xAnalog"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paintReport(painter, page);
    // end's result is returned, so a failed finish also reports false.
    return painter.end();
}

} // namespace tavix::report
