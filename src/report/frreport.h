#pragma once

// The report component of the main window (frReport1): loads a template,
// prepares the report by asking OnGetValue for every variable the template
// uses, shows it in the preview window (zoom, find, print, PDF) and opens
// the designer on it. Its dialogs and messages go through the std::function
// members, so tests can answer them instead of a user.

#include "report/reporttemplate.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QPrinter;
class TfrPreview;
class TfrDesigner;

class TfrReport : public QObject
{
    Q_OBJECT

public:
    // The preview and the designer open over `owner`, the main window.
    explicit TfrReport(QWidget *owner);
    ~TfrReport() override;

    // Loads a template; it replaces the previous one. A file that cannot be
    // loaded is reported through showMessage, and false is returned.
    bool LoadFromFile(const QString &fileName);

    // Prepares the loaded template and shows it in the preview window.
    void ShowReport();

    // Opens the designer on the loaded template.
    void DesignReport();

    // Asked once for each variable the template uses while the report is
    // prepared; the text set in ParValue is printed in the variable's place.
    std::function<void(const QString &ParName, QVariant &ParValue)> OnGetValue;

    // Closes the preview and the designer; a designer with changes asks
    // whether to save them. False when the user keeps it open.
    bool closeWindows();

    // Closes an open designer, which asks about unsaved changes first.
    // False when the user keeps it open; it is then brought to the front.
    bool closeDesigner();

    // The file name the PDF is offered under; empty: none.
    std::function<QString()> suggestPdfName;

    // The program's folder of templates. Pictures in or under it keep their
    // names relative to it wherever the designer saves a template, so a copy
    // put back into it finds them.
    QString templatesFolder;

    // Prepares a template (the loaded one, or the designer's) with OnGetValue
    // and shows it in the preview window.
    void showPrepared(const tavix::report::ReportTemplate &report, const QString &title);

    // ---- Dialogs and messages (real ones unless a test answers) ----------
    enum class FileKind { Pdf, Template, Image };
    std::function<void(QWidget *parent, const QString &text)> showMessage;
    // A path to save to (Pdf, Template) or to open (Image); empty: cancelled.
    std::function<QString(QWidget *parent, FileKind kind, const QString &caption, const QString &suggestion)> askFilePath;
    // Lets the user set the printer up; false: cancelled.
    std::function<bool(QWidget *parent, QPrinter *printer)> choosePrinter;
    // Save, Discard or Cancel.
    std::function<QMessageBox::StandardButton(QWidget *parent, const QString &question)> askSaveChanges;

    // ---- State (read by the handlers and the tests) --------------------
    const tavix::report::ReportTemplate &reportTemplate() const { return m_template; }
    QString fileName() const { return m_fileName; }
    const tavix::report::PreparedReport &preparedReport() const { return m_prepared; }
    TfrPreview *preview() const;
    TfrDesigner *designer() const;

private:
    QWidget *m_owner;
    tavix::report::ReportTemplate m_template;
    QString m_fileName;
    bool m_loaded = false;
    tavix::report::PreparedReport m_prepared;
    QPointer<TfrPreview> m_preview;
    QPointer<TfrDesigner> m_designer;
};
