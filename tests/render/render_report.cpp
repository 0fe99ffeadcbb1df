// Renders the configuration report as a user reaches it: the language chosen
// in the selector, "Drucken", the preview and its PDF export (report-<code>.pdf,
// turned into PNG pages by scripts/render), the same with a long Windows
// path, the page printed on Letter and in landscape, a search in the preview, "Report
// Setup" at the report service level with the designer, and the message for
// a damaged template. Then the record of a commissioning in each language
// (record-<code>.pdf): saved, written, confirmed, loop-checked, with a long
// Windows path.

#include "../app/commissioning.h"
#include "../app/windowfixture.h"
#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/servicelevel.h"
#include "device/simulatedtransmitter.h"
#include "report/frdesigner.h"
#include "report/frpreview.h"
#include "report/frreport.h"
#include "report/pageview.h"
#include "ui_Unit1.h"
#include "ui_frdesigner.h"
#include "ui_frpreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QTimer>

using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

namespace {

// A long path as a Windows user has it.
const QString LongPath = QStringLiteral("C:\\Users\\Techniker\\Documents\\Anlagen\\Werk Nord\\Halle 3\\Becken 12\\"
                                        "Konfigurationen 2026\\anlage3_zulauf_links.qob");

// The file path variables answered with LongPath, the others as before;
// returns the answer before.
std::function<void(const QString &, QVariant &)> answerWithLongPath(TfrReport *report)
{
    const auto answer = report->OnGetValue;
    report->OnGetValue = [answer](const QString &name, QVariant &value) {
        if (name == QLatin1String("Caption") || name == QLatin1String("Filename"))
            value = LongPath;
        else
            answer(name, value);
    };
    return answer;
}

// "Als PDF speichern…" of the open preview, into `pdf`.
bool savePdf(TfrReport *report, const QString &pdf)
{
    QFile::remove(pdf);
    report->askFilePath = [pdf](QWidget *, TfrReport::FileKind, const QString &, const QString &) { return pdf; };
    report->preview()->form()->BtnPdf->click();
    const bool written = QFile::exists(pdf);
    qInfo("%s %s", written ? "wrote" : "FAILED", qPrintable(pdf));
    return written;
}

bool chooseLanguage(QComboBox *box, const QString &code)
{
    const int index = box->findText(code + QStringLiteral(" - "), Qt::MatchStartsWith);
    box->setCurrentIndex(index);
    emit box->activated(index);
    return index >= 0;
}

} // namespace

bool renderReport(const QDir &folder, SaveWindow save)
{
    WindowFixture f;
    bool ok = f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), QStringLiteral("languages"))
        && f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), QStringLiteral("reports"));
    f.writeSetting(QStringLiteral("intern"), tavix::ReportServiceCode);
    f.device.plugIn();
    TForm1 *form1 = f.start();
    Ui::TForm1 *ui = form1->form();
    form1->show();
    QTest::qWait(1500);
    TfrReport *report = form1->reportComponent();

    for (const QString &code : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}) {
        ok &= chooseLanguage(ui->Sprachwahl, code);
        ui->BtnDrucken->click();
        TfrPreview *preview = report->preview();
        ok &= save(preview, folder, QStringLiteral("report-preview-") + code);
        ok &= savePdf(report, folder.filePath(QStringLiteral("report-") + code + QStringLiteral(".pdf")));
        preview->close();
    }

    // A long path as a Windows user has it, in each language (report-<code>-long-path.pdf),
    // and the German page printed on Letter and on A4 in landscape.
    const auto answer = answerWithLongPath(report);
    for (const QString &code : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}) {
        ok &= chooseLanguage(ui->Sprachwahl, code);
        ui->BtnDrucken->click();
        ok &= savePdf(report, folder.filePath(QStringLiteral("report-") + code + QStringLiteral("-long-path.pdf")));
    }
    ok &= chooseLanguage(ui->Sprachwahl, QStringLiteral("de"));
    ui->BtnDrucken->click();
    const std::tuple<QPageSize::PageSizeId, QPageLayout::Orientation, QString> papers[] = {
        {QPageSize::Letter, QPageLayout::Portrait, QStringLiteral("report-printed-letter.pdf")},
        {QPageSize::A4, QPageLayout::Landscape, QStringLiteral("report-printed-landscape.pdf")}};
    for (const auto &[paper, orientation, name] : papers) {
        const QString pdf = folder.filePath(name);
        QFile::remove(pdf);
        report->choosePrinter = [pdf, paper, orientation](QWidget *, QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPageSize(QPageSize(paper));
            printer->setPageOrientation(orientation);
            return true;
        };
        report->preview()->form()->BtnPrint->click();
        qInfo("%s %s", QFile::exists(pdf) ? "wrote" : "FAILED", qPrintable(pdf));
        ok &= QFile::exists(pdf);
    }
    report->preview()->close();
    report->OnGetValue = answer;

    // German again: a search and the whole page.
    ok &= chooseLanguage(ui->Sprachwahl, QStringLiteral("de"));
    ui->BtnDrucken->click();
    TfrPreview *preview = report->preview();
    preview->form()->FindEdit->setText(QStringLiteral("µS"));
    preview->form()->BtnFindNext->click();
    preview->form()->BtnFindNext->click();
    ok &= save(preview, folder, QStringLiteral("report-preview-find"));
    preview->form()->ZoomBox->setCurrentIndex(1);
    ok &= save(preview, folder, QStringLiteral("report-preview-whole-page"));
    preview->close();

    // "Report Setup": the designer, then with the LED table selected.
    ui->BtnReportEdit->click();
    TfrDesigner *designer = report->designer();
    ok &= save(designer, folder, QStringLiteral("report-designer"));
    DesignCanvas *canvas = designer->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QRectF(60, 152, 0, 0)).topLeft().toPoint());
    designer->form()->TableCells->setCurrentCell(1, 1);
    ok &= save(designer, folder, QStringLiteral("report-designer-table"));
    // Column widths the page does not take, and a crossed variable chosen: the notes.
    designer->form()->ColumnsEdit->setText(QStringLiteral("100, 100, 100"));
    emit designer->form()->ColumnsEdit->editingFinished();
    designer->form()->VariableList->setCurrentRow(9);
    ok &= save(designer, folder, QStringLiteral("report-designer-refused"));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QRectF(60, 12, 0, 0)).topLeft().toPoint());
    designer->form()->VariableList->setCurrentRow(3);
    ok &= save(designer, folder, QStringLiteral("report-designer-text"));
    designer->close();

    // A damaged template: the message, as the real message box shows it.
    QFile damaged(f.dir.filePath(QStringLiteral("reports/led_de.lrf")));
    ok &= damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
    damaged.write("<?xml version=\"1.0\"?>\n<tavix-report version=\"1\">\n  <text x=\"20\" y=\"20\" width=\"50\">[Gereat]</text>\n");
    damaged.close();
    bool boxOk = false;
    QTimer::singleShot(300, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxOk = save(box, folder, QStringLiteral("report-template-damaged"));
            box->accept();
        }
    });
    ui->BtnDrucken->click();
    ok &= boxOk;
    return ok;
}

bool renderRecord(const QDir &folder)
{
    WindowFixture f;
    bool ok = f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), QStringLiteral("languages"))
        && f.install(QStringLiteral(TAVIX_SHIPPED_REPORTS), QStringLiteral("reports"));
    f.device.setOutputFault(1, {0.016, 1.0, std::nullopt});
    f.device.setOutputFault(2, {0.03, 1.0, std::nullopt});
    f.device.setSerialNumber(L"T2A-0815");
    ok &= commission(f, f.dir.filePath(QStringLiteral("anlage3_zulauf_links.qob")), QStringLiteral("Anna Berg"));
    TForm1 *form1 = f.form1();
    TfrReport *report = form1->reportComponent();
    answerWithLongPath(report);
    for (const QString &code : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}) {
        ok &= chooseLanguage(form1->form()->Sprachwahl, code);
        form1->form()->BtnDrucken->click();
        ok &= savePdf(report, folder.filePath(QStringLiteral("record-") + code + QStringLiteral(".pdf")));
        report->preview()->close();
    }
    return ok;
}
