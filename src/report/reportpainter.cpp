#include "report/reportpainter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

namespace tavix::report {

namespace {

constexpr double CellPadding = 1.5; // mm, left and right of a table cell's text
constexpr double TextPadding = 1.5; // mm, around a framed or filled text

int alignmentFlags(Align align)
{
    switch (align) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

int verticalFlags(VAlign align)
{
    switch (align) {
    case VAlign::Middle: return Qt::AlignVCenter;
    case VAlign::Bottom: return Qt::AlignBottom;
    default: return Qt::AlignTop;
    }
}

class PagePainter
{
public:
    PagePainter(QPainter &painter, double zoom)
        : m_painter(painter), m_zoom(zoom), m_scale(pixelsPerMillimetre(painter.device(), zoom))
    {
    }

    void paint(const ReportItem &item)
    {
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
    QRectF device(const QRectF &mm) const
    {
        return QRectF(mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
    }

    QPointF device(double x, double y) const { return QPointF(x * m_scale, y * m_scale); }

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
        paintFrame(item.bounds(), item.fill, item.border, item.borderWidth, 0);
        // Text in a frame or on a fill keeps off its edges.
        const double padding = item.fill.isValid() || item.border.isValid() ? TextPadding : 0;
        m_painter.setFont(itemFont(item, m_zoom));
        m_painter.setPen(item.color);
        m_painter.drawText(device(item.bounds().adjusted(padding, padding, -padding, -padding)),
                           alignmentFlags(item.align) | verticalFlags(item.valign) | Qt::TextWordWrap, item.text);
    }

    void paintLine(const ReportItem &item)
    {
        if (item.borderWidth <= 0 || !item.color.isValid())
            return;
        m_painter.setPen(pen(item.color, item.borderWidth));
        m_painter.drawLine(device(item.x, item.y), device(item.x2, item.y2));
    }

    void paintImage(const ReportItem &item)
    {
        const QRectF box = device(item.bounds());
        if (item.image.isNull()) {
            // The file is missing or unreadable: its name marks the place.
            QPen dashed = pen(Qt::gray, 0.3);
            dashed.setStyle(Qt::DashLine);
            m_painter.setPen(dashed);
            m_painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
            m_painter.drawRect(box);
            QFont font = itemFont(ReportItem(), m_zoom);
            font.setPointSizeF(7 * m_zoom);
            m_painter.setFont(font);
            m_painter.setPen(Qt::darkGray);
            m_painter.drawText(box, Qt::AlignCenter | Qt::TextWrapAnywhere, QFileInfo(item.source).fileName());
            return;
        }
        // The whole picture, as large as the box allows, centred in it.
        QSizeF size = item.image.size();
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
            for (int c = 0; c < row.cells.size() && c < item.columns.size(); ++c) {
                const TableCell &cell = row.cells[c];
                const QFont &font = row.header || cell.bold ? boldFont : bodyFont;
                m_painter.setFont(font);
                m_painter.setPen(row.header ? item.headerColor : item.color);
                const QRectF box = device(item.cellBounds(r, c).adjusted(CellPadding, 0, -CellPadding, 0));
                // One line per cell; a text too long loses its middle, so a
                // path keeps its drive and its file name.
                const QString text = QFontMetricsF(font, m_painter.device())
                                         .elidedText(QString(cell.text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                     Qt::ElideMiddle, box.width());
                m_painter.drawText(box, alignmentFlags(cell.align) | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
        }
        if (!item.border.isValid() || item.borderWidth <= 0 || item.rows.isEmpty())
            return;
        const QRectF all = item.bounds();
        m_painter.setPen(pen(item.border, item.borderWidth));
        m_painter.setBrush(Qt::NoBrush);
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

double pixelsPerMillimetre(const QPaintDevice *device, double zoom)
{
    return device->logicalDpiX() / 25.4 * zoom;
}

QFont itemFont(const ReportItem &item, double zoom)
{
    QFont font;
    switch (item.font) {
    case FontFamily::Sans:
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

QImage renderPage(const ReportTemplate &page, double dotsPerInch)
{
    const double perMm = dotsPerInch / 25.4;
    QImage image(qRound(PageWidth * perMm), qRound(PageHeight * perMm), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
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
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tavix-2xAnalog"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paintReport(painter, page);
    return painter.end();
}

} // namespace tavix::report
