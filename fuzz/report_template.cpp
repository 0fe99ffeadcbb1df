// A report template (".lrf") through the template reader, then, when it was
// accepted, through writing, preparing with the report variables and
// painting. Pictures are looked up beside the shipped templates, so the logo
// they name is read too.
//
// Besides crashes, hangs and undefined behaviour it checks:
// - a refused template holds no items and its message names the file;
// - an accepted template written and read again is the same template but
//   for numbers rounded to a thousandth, and writing that gives the same
//   bytes;
// - preparing asks for each variable the template uses exactly once, in the
//   order of first use.

#include "fuzzcheck.h"

#include "report/reportpainter.h"
#include "report/reporttemplate.h"
#include "report/templatefile.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdint>

namespace report = tavix::report;

namespace {

const QString Folder = QStringLiteral(TAVIX_SHIPPED_REPORTS);
const QString FileName = QStringLiteral("vorlage.lrf");

// The writer keeps three decimals of every number: a number read back
// within half a thousandth of the original counts as the original.
void forgiveRounding(report::ReportTemplate &read, const report::ReportTemplate &original)
{
    const auto take = [](double &value, double wanted) {
        if (std::abs(value - wanted) <= 0.0005 + 1e-9)
            value = wanted;
    };
    for (qsizetype i = 0; i < read.items.size() && i < original.items.size(); ++i) {
        report::ReportItem &item = read.items[i];
        const report::ReportItem &wanted = original.items[i];
        take(item.x, wanted.x);
        take(item.y, wanted.y);
        take(item.width, wanted.width);
        take(item.height, wanted.height);
        take(item.x2, wanted.x2);
        take(item.y2, wanted.y2);
        take(item.fontSize, wanted.fontSize);
        take(item.borderWidth, wanted.borderWidth);
        take(item.radius, wanted.radius);
        take(item.rowHeight, wanted.rowHeight);
        for (qsizetype c = 0; c < item.columns.size() && c < wanted.columns.size(); ++c)
            take(item.columns[c], wanted.columns[c]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts and painting need the GUI application; offscreen needs no display.
    // Its own command line, so it never sees libFuzzer's options.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavix-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *const application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const report::LoadResult loaded = report::parseTemplate(bytes, Folder);
    if (!loaded.ok()) {
        require(loaded.report.items.isEmpty());
        require(report::loadMessage(FileName, loaded).contains(FileName));
        return 0;
    }

    const QByteArray written = report::writeTemplate(loaded.report);
    const report::LoadResult again = report::parseTemplate(written, Folder);
    require(again.ok());
    report::ReportTemplate readBack = again.report;
    forgiveRounding(readBack, loaded.report);
    require(readBack == loaded.report);
    require(report::writeTemplate(again.report) == written);

    QStringList asked;
    const report::PreparedReport prepared = report::prepareReport(loaded.report, [&](const QString &name) {
        asked << name;
        return QStringLiteral("[%1]").arg(name);
    });
    require(asked == report::variablesUsed(loaded.report));
    require(prepared.page.items.size() == loaded.report.items.size());

    // Coarse, so a page of a thousand items stays quick.
    report::renderPage(prepared.page, 12);
    return 0;
}
