#pragma once

// The papers of a series: each device's commissioning record (the shipped
// template with the series' configuration, the device and its measuring
// point) and the series' table as one report page. Plain module: QtCore,
// and QtGui for the pages.

#include "app/deviceconfig.h"
#include "device/deviceidentity.h"
#include "device/deviceknowledge.h"
#include "report/reporttemplate.h"
#include "report/reportvariables.h"
#include "series/seriesfiles.h"

#include <QList>
#include <QString>

namespace tavix::series {

// The record's variables for a device of the series: the texts of the
// language and the program (device name, version, source names, the time,
// the latest loop check) as `base` has them, the configuration and its
// checksum from `config`, the device as connected.
report::ReportControls recordControls(report::ReportControls base, const DeviceConfig &config,
                                      const device::DeviceIdentity &device,
                                      const device::DeviceKnowledge::Standing &standing);

// The record of one device: the template prepared with `controls`, and at
// the top right the measuring point, the technician and the device's place
// in the series; for a device that failed, a line in red says it was not
// commissioned and why.
report::ReportTemplate recordPage(const report::ReportTemplate &layout, const report::ReportControls &controls,
                                  const DeviceRow &row, const QString &technician, const QString &progress);

// The series' table as an A4 page: a title, when and by whom, the
// configuration's checksum, then one row per device.
struct SeriesPageTexts
{
    QString title;
    QString subtitle;
};
report::ReportTemplate seriesPage(const QList<DeviceRow> &rows, const SeriesPageTexts &texts);

} // namespace tavix::series
