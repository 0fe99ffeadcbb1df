#pragma once

// Service levels, read from the registry value "intern". The codes are set by
// the manufacturer and given to service technicians (see README).

namespace tavix {

// Shows the "USB" page, the raw-value memo, "Report Setup" and "Log";
// live polling starts switched off.
constexpr int FullServiceCode = 2804;

// Shows "Report Setup".
constexpr int ReportServiceCode = 1907;

} // namespace tavix
