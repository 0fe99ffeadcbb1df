#pragma once

// Service levels, read from the registry value "intern". The codes are set by
// the manufacturer and given to service technicians (see README).

namespace tavix {

// Shows the "USB" page, the raw-value memo, "Report Setup" and "Log";
// live polling starts switched off.
constexpr int FullServiceCode = 2804;

// Shows "Report Setup".
constexpr int ReportServiceCode = 1907;

// What a service level shows at start. Any value can come from the registry;
// every level but the two codes shows nothing hidden.
struct ServiceFeatures
{
    bool usbPage = false;      // the "USB" protocol page
    bool rawValueMemo = false; // the diagnostic memo of the "Live" page
    bool reportSetup = false;  // the "Report Setup" button
    bool logButton = false;    // the "Log" button
    bool pollingAtStart = true;
};

constexpr ServiceFeatures serviceFeatures(int serviceLevel)
{
    ServiceFeatures features;
    if (serviceLevel == FullServiceCode)
        features = {true, true, true, true, false};
    else if (serviceLevel == ReportServiceCode)
        features.reportSetup = true;
    return features;
}

} // namespace tavix
