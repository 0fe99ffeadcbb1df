/*
 * Shows a prepared page in a zoomable, scrolled ReportPageView, with search, printing and PDF
 * saving. The window keeps its own copy of the page in m_page, and the view only points at that
 * copy. showReport replaces the copy, clears the last search and reapplies the zoom. The zoom box,
 * window resizes, searches and the print and PDF buttons all work on that one copy. Printer setup,
 * file choice and messages go through TfrReport's function members, so a test can answer them.
 */
#include "report/frpreview.h"

#include "ui_frpreview.h"

#include "app/safefile.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "report/frreport.h"
#include "report/pageview.h"
#include "report/reportpainter.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QPrinter>
#include <QShortcut>
#include <QStyle>

using tavix::i18n::rs;
namespace report = tavix::report;

namespace {

// Zoom of the entries after "Seitenbreite" and "Ganze Seite".
constexpr double FixedZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};
// Indices in the zoom box; the entries from index 2 on map to FixedZooms, so index 4 means 1.0.
constexpr int FitWidth = 0;
constexpr int FitPage = 1;

} // namespace

TfrPreview::TfrPreview(TfrReport *report, QWidget *owner)
    : QWidget(owner, Qt::Window), ui(std::make_unique<Ui::TfrPreview>()), m_report(report)
{
    ui->setupUi(this);
    m_view = new ReportPageView;
    m_view->setObjectName(QStringLiteral("PageView"));
    // The view keeps this pointer. showReport assigns into m_page rather than replacing the
    // object, so the pointer stays valid for the window's lifetime.
    m_view->setPage(&m_page);
    ui->PageScroll->setWidget(m_view);
    ui->PageScroll->setBackgroundRole(QPalette::Dark);

    connect(ui->BtnPrint, &QPushButton::clicked, this, &TfrPreview::BtnPrintClick);
    connect(ui->BtnPdf, &QPushButton::clicked, this, &TfrPreview::BtnPdfClick);
    connect(ui->BtnFindNext, &QPushButton::clicked, this, &TfrPreview::BtnFindNextClick);
    connect(ui->FindEdit, &QLineEdit::returnPressed, this, &TfrPreview::BtnFindNextClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->ZoomBox, &QComboBox::currentIndexChanged, this, &TfrPreview::ZoomBoxChange);
    new QShortcut(QKeySequence::Print, this, this, &TfrPreview::BtnPrintClick);
    new QShortcut(QKeySequence::Find, this, this, [this] { ui->FindEdit->setFocus(Qt::ShortcutFocusReason); });
    new QShortcut(QKeySequence::FindNext, this, this, &TfrPreview::BtnFindNextClick);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    // showReport and resizeEvent also call applyZoom, so the first zoom does not depend on this
    // call emitting a change.
    ui->ZoomBox->setCurrentIndex(FitWidth);
}

TfrPreview::~TfrPreview() = default;

void TfrPreview::showReport(const report::ReportTemplate &page, const QString &title)
{
    m_page = page;
    m_title = title;
    // A new page starts searching from its first match, even for the same text.
    m_findText.clear();
    m_findIndex = -1;
    ui->FindStatus->clear();
    m_view->setHighlight({});
    applyZoom();
    m_view->update();
}

void TfrPreview::ZoomBoxChange()
{
    applyZoom();
}

void TfrPreview::applyZoom()
{
    const int index = ui->ZoomBox->currentIndex();
    // The maximum viewport size excludes scroll bars, so it overstates the width once a vertical
    // bar appears.
    QSize room = ui->PageScroll->maximumViewportSize(); // without scroll bars
    // Indices past FitPage pick FixedZooms[index - 2]; an index outside that range leaves the zoom
    // as it was.
    if (index == FitWidth) {
        // A page that fits the width is taller than the window: leave room
        // for the vertical scroll bar it brings.
        const double zoom = m_view->zoomToFitWidth(room);
        // For example, if the page at the fitted zoom is 1100 px tall plus 28 px of margin and the
        // viewport is 600 px high, a vertical bar will appear. The width is then reduced by the
        // bar's extent and the zoom is fitted again, so no horizontal bar is needed.
        if (report::PageHeight * report::pixelsPerMillimetre(m_view, zoom) + 2 * ReportPageView::Margin > room.height())
            room.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->PageScroll);
        m_view->setZoom(m_view->zoomToFitWidth(room));
    } else if (index == FitPage)
        m_view->setZoom(m_view->zoomToFitPage(room));
    else if (index - 2 >= 0 && index - 2 < int(std::size(FixedZooms)))
        m_view->setZoom(FixedZooms[index - 2]);
}

void TfrPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both fit modes depend on the viewport's size, so they are recomputed after every resize.
    applyZoom();
}

void TfrPreview::BtnFindNextClick()
{
    const QString text = ui->FindEdit->text();
    // Matches are searched afresh on each press, so they always belong to the page shown now.
    const QList<report::TextMatch> matches = report::findText(m_page, text);
    if (matches.isEmpty()) {
        m_findIndex = -1;
        // An empty search clears the status without saying "not found".
        ui->FindStatus->setText(text.isEmpty() ? QString() : rs("unit1.rsnichtgefunden"));
        m_view->setHighlight({});
        return;
    }
    // Pressing again with the same text steps on and wraps around: with 3 matches, index 2 becomes
    // (2 + 1) % 3 = 0. A different text starts again at the first match.
    m_findIndex = text == m_findText ? (m_findIndex + 1) % int(matches.size()) : 0;
    m_findText = text;
    // Shown 1-based, for example "1/3" for the first of three matches.
    ui->FindStatus->setText(QStringLiteral("%1/%2").arg(m_findIndex + 1).arg(matches.size()));
    const QRectF found = report::matchBounds(m_page, matches[m_findIndex]);
    m_view->setHighlight(found);
    const QRectF shown = m_view->toWidget(found);
    // Scrolls so the match's centre is visible, with 20 px of room around its half-size on each
    // side.
    ui->PageScroll->ensureVisible(qRound(shown.center().x()), qRound(shown.center().y()), qRound(shown.width() / 2) + 20,
                                  qRound(shown.height() / 2) + 20);
}

bool TfrPreview::printOn(QPrinter *printer)
{
    QPainter painter;
    // A printer that cannot be painted on gives false, and BtnPrintClick then reports the print
    // error.
    if (!painter.begin(printer))
        return false;
    // Paper other than A4 portrait, chosen in the print dialog, gets the
    // whole page made smaller to fit rather than cut off.
    report::paintReportFitted(painter, m_page, QRectF(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size()));
    return painter.end();
}

void TfrPreview::BtnPrintClick()
{
    // A4 portrait is only the starting choice; the dialog may change it, and printOn scales the
    // page to whatever paper is chosen.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The page is laid out from the sheet's corner; the template keeps its
    // own margins.
    printer.setFullPage(true);
    printer.setDocName(m_title);
    // A cancelled dialog prints nothing and shows no message.
    if (!m_report->choosePrinter(this, &printer))
        return;
    if (!printOn(&printer))
        m_report->showMessage(this, rs("unit1.rsdruckfehler"));
}

void TfrPreview::BtnPdfClick()
{
    // The button's text, without its '&' mnemonic, becomes the dialog's caption. The suggested
    // name is used only when suggestPdfName is set.
    QString path = m_report->askFilePath(this, TfrReport::FileKind::Pdf, ui->BtnPdf->text().remove(QLatin1Char('&')),
                                         m_report->suggestPdfName ? m_report->suggestPdfName() : QString());
    if (path.isEmpty())
        return;
    // The check ignores case: "Bericht.PDF" is kept as it is, while "Bericht" becomes
    // "Bericht.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    // The whole PDF is made first, so a failed write leaves an older file
    // of that name as it was.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    // If PDF generation fails, the print error text is given as the reason, and no file is
    // touched.
    if (!report::writePdf(m_page, &buffer, m_title)) {
        reason = rs("unit1.rsdruckfehler");
    } else if (tavix::writeFileSafely(path, buffer.data(), &reason)) {
        return;
    }
    m_report->showMessage(this, rs("unit1.rspdfnichtgespeichert") + QLatin1Char('\n') + QDir::toNativeSeparators(path)
                                    + QLatin1Char('\n') + reason);
}

void TfrPreview::changeEvent(QEvent *event)
{
    // The form's texts are set again after a language switch; the base class then handles the
    // event as usual.
    if (event->type() == QEvent::LanguageChange)
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
    QWidget::changeEvent(event);
}
