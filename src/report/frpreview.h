#pragma once

// The preview window of the report component: the prepared page at a zoom,
// a search through its texts, printing and saving as PDF.

#include "report/reporttemplate.h"

#include <QWidget>

#include <memory>

namespace Ui { class TfrPreview; }
class QPrinter;
class ReportPageView;
class TfrReport;

class TfrPreview : public QWidget
{
    Q_OBJECT

public:
    TfrPreview(TfrReport *report, QWidget *owner);
    ~TfrPreview() override;

    // Shows a prepared page; `title` names it (the template's file name).
    void showReport(const tavix::report::ReportTemplate &page, const QString &title);

    const tavix::report::ReportTemplate &page() const { return m_page; }
    ReportPageView *pageView() const { return m_view; }
    Ui::TfrPreview *form() const { return ui.get(); }

    // Paints the page on a printer set up by the caller.
    bool printOn(QPrinter *printer);

public slots:
    void BtnPrintClick();
    void BtnPdfClick();
    void BtnFindNextClick();
    void ZoomBoxChange();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyZoom();

    std::unique_ptr<Ui::TfrPreview> ui;
    TfrReport *m_report;
    tavix::report::ReportTemplate m_page;
    QString m_title;
    ReportPageView *m_view;
    QString m_findText;   // the text the last search looked for
    int m_findIndex = -1; // the match shown, in the order of findText
};
