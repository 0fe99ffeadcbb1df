#pragma once

// Report template files (".lrf"): reading them with strict checks and clear
// messages, and writing them for the designer. The format is described in
// docs/report-templates.md.

#include "report/reporttemplate.h"

#include <QByteArray>
#include <QString>

namespace tavix::report {

inline constexpr int FormatVersion = 1;
inline constexpr char RootElement[] = "tavix-report";

// A template is a few kilobytes; anything above this is not one.
inline constexpr qint64 MaxTemplateSize = 1000000;
// A logo is a few kilobytes; a larger picture file is shown as missing.
inline constexpr qint64 MaxImageSize = 20000000;
inline constexpr int MaxItems = 1000;
inline constexpr int MaxColumns = 20;
inline constexpr int MaxRows = 200;

enum class LoadProblem {
    None,
    CannotRead,    // detail: the system's reason
    TooLarge,      // above MaxTemplateSize
    NotText,       // control bytes no text file holds (binary, UTF-16)
    Damaged,       // not well-formed XML; detail: the parser's reason
    Foreign,       // XML, but not a template of this program; detail: its root element
    WrongVersion,  // a format version this program does not read; detail: that version
    Invalid,       // a template with a fault; detail says which
};

struct LoadResult
{
    ReportTemplate report;
    LoadProblem problem = LoadProblem::None;
    qint64 line = 0;      // where the fault is, for Damaged, WrongVersion and Invalid
    qint64 column = 0;
    QString detail;
    bool ok() const { return problem == LoadProblem::None; }
};

// Reads a template; image files are looked up in `folder`.
LoadResult parseTemplate(const QByteArray &bytes, const QString &folder);
LoadResult loadTemplate(const QString &path);

// The message for a template that could not be loaded, in the current
// language: headline, file, position and reason.
QString loadMessage(const QString &path, const LoadResult &result);

// The file text of a template. Reading it back gives the same template.
QByteArray writeTemplate(const ReportTemplate &report);

// Writes the template to a temporary file beside `path`, which replaces the
// old file only when that succeeded. False with the system's reason otherwise.
bool saveTemplate(const QString &path, const ReportTemplate &report, QString *reason);

} // namespace tavix::report
