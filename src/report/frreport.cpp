/*
 * Owns the loaded template and its absolute path, and opens the preview and designer windows on
 * them. The constructor installs real dialog and message functions, which tests may replace.
 * LoadFromFile must succeed before ShowReport or DesignReport do anything. Both windows are
 * created on first use and then reused, and QPointer clears them if they are deleted. showPrepared
 * asks OnGetValue for each variable's value and hands the prepared page to the preview.
 */
#include "report/frreport.h"

#include "app/windowplacement.h"

#include "i18n/messages.h"
#include "report/frdesigner.h"
#include "report/frpreview.h"
#include "report/reportvariables.h"
#include "report/templatefile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

using tavix::i18n::rs;
namespace report = tavix::report;

TfrReport::TfrReport(QWidget *owner) : QObject(owner), m_owner(owner)
{
    // Defaults that show real dialogs; a caller may assign other functions afterwards.
    showMessage = [](QWidget *parent, const QString &text) {
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
    };
    askFilePath = [](QWidget *parent, FileKind kind, const QString &caption, const QString &suggestion) {
        switch (kind) {
        case FileKind::Pdf:
            return QFileDialog::getSaveFileName(parent, caption, suggestion, rs("unit1.rspdfdatei") + QStringLiteral(" (*.pdf)"));
        case FileKind::Template:
            return QFileDialog::getSaveFileName(parent, caption, suggestion,
                                                rs("unit1.rsreportvorlage") + QStringLiteral(" (*.lrf)"));
        // Image has no save dialog; it falls through to the open dialog with picture filters.
        case FileKind::Image:
            break;
        }
        return QFileDialog::getOpenFileName(parent, caption, suggestion,
                                            rs("unit1.rsbilder") + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp)"));
    };
    choosePrinter = [](QWidget *parent, QPrinter *printer) {
        QPrintDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    askSaveChanges = [](QWidget *parent, const QString &question) {
        return QMessageBox::question(parent, QGuiApplication::applicationDisplayName(), question,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };
}

TfrReport::~TfrReport() = default;

TfrPreview *TfrReport::preview() const
{
    return m_preview;
}

TfrDesigner *TfrReport::designer() const
{
    return m_designer;
}

bool TfrReport::LoadFromFile(const QString &fileName)
{
    const report::LoadResult result = report::loadTemplate(fileName);
    // On failure, the previously loaded template, path and loaded state stay as they were.
    if (!result.ok()) {
        showMessage(m_owner, report::loadMessage(fileName, result));
        return false;
    }
    m_template = result.report;
    // Stored as an absolute path, so the designer saves to the same file even if the current
    // directory changes later.
    m_fileName = QFileInfo(fileName).absoluteFilePath();
    m_loaded = true;
    return true;
}

void TfrReport::ShowReport()
{
    if (m_loaded)
        showPrepared(m_template, QFileInfo(m_fileName).fileName());
}

void TfrReport::showPrepared(const report::ReportTemplate &layout, const QString &title)
{
    // Each variable is asked for once, now: the preview shows the values of
    // this moment, also when the screen changes while it is open.
    m_prepared = report::prepareReport(
        layout,
        [this](const QString &name) {
            QVariant value;
            // Without a handler, or if the handler leaves the value empty, the QVariant is null
            // and the variable prints as an empty string.
            if (OnGetValue)
                OnGetValue(name, value);
            return value.toString();
        },
        report::isPathVariable);
    // The preview is created once and reused; a deleted preview is created again, because QPointer
    // then reads null.
    if (!m_preview)
        m_preview = new TfrPreview(this, m_owner);
    // The document is named by the template's title, when it has one.
    m_preview->showReport(m_prepared.page, m_prepared.page.title.isEmpty() ? title : m_prepared.page.title);
    tavix::showOver(m_preview, m_owner);
}

void TfrReport::DesignReport()
{
    if (!m_loaded)
        return;
    // An open designer is closed first; its close may ask about unsaved changes. If the user keeps
    // it open, it is raised and the template is not reloaded into it.
    if (!m_designer) {
        m_designer = new TfrDesigner(this, m_owner);
    } else if (m_designer->isVisible() && !m_designer->close()) {
        // The designer keeps changes the user did not want to lose.
        m_designer->raise();
        m_designer->activateWindow();
        return;
    }
    // The designer always starts from the loaded template, not from any earlier edits in it.
    m_designer->openTemplate(m_template, m_fileName);
    tavix::showOver(m_designer, m_owner);
}

bool TfrReport::closeDesigner()
{
    // A designer that is missing or hidden counts as closed.
    if (m_designer && m_designer->isVisible() && !m_designer->close()) {
        m_designer->raise();
        m_designer->activateWindow();
        return false;
    }
    return true;
}

bool TfrReport::closeWindows()
{
    // The designer is asked first, so cancelling its save question also leaves the preview open.
    if (m_designer && m_designer->isVisible() && !m_designer->close())
        return false;
    if (m_preview)
        m_preview->close();
    return true;
}
