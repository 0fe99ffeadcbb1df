#pragma once

// The receive decisions of the USB link, without widgets: which transfer is
// waiting for its answer, what every report the device sends means, and the
// protocol lines it leaves. The main window applies the result to its
// controls and dialogs. Plain module: QtCore only.

#include "device/wireformat.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavix::device {

// The configuration transfers: "Lesen", "Schreiben", and a read whose answer
// goes to the comparison window instead of the settings.
enum class Transfer { None, Read, Write, Compare };

// What the main window does with one report.
struct Reception
{
    enum class Action {
        None,         // the protocol lines are all
        FinishOk,     // the written configuration was confirmed
        FailTransfer, // the transfer ends with `text` in the progress dialog
        ApplyBlock,   // the read configuration `block` goes into the settings
        CompareBlock, // the configuration `block` read for a comparison; the settings stay
        Rejected,     // a measurement failed its checks: nothing is shown
        Mismatch,     // the device holds another configuration than the one shown
        Sample,       // an accepted measurement, `measurement`
    };

    Action action = Action::None;
    // The transfer this report ended, or None.
    Transfer transfer = Transfer::None;
    // Protocol lines in their order, the dump of the report first.
    QStringList lines;
    QString text;                        // FailTransfer
    wire::ConfigBlock block;             // ApplyBlock
    wire::MeasurementAnswer measurement; // Rejected, Mismatch, Sample

    bool isMeasurement() const
    {
        return action == Action::Rejected || action == Action::Mismatch || action == Action::Sample;
    }
};

// The lines that show a command as the device receives it: "Config:", its
// hex dump without the report number, padded to 64 bytes, and "HEXS:".
QStringList commandLines(const wire::Report &command);

// One configuration transfer at a time waits for its answer: "Lesen" and a
// read for the comparison for an "S", "Schreiben" for an "s". The wait ends with that answer (also after the
// progress dialog's timeout), with an error answer, or when the user gives the
// transfer up. A configuration answer nothing waits for is only logged, so a
// stale answer can neither finish another transfer nor overwrite the settings.
class TransferSession
{
public:
    using Transfer = device::Transfer;

    // A new transfer replaces the one waiting.
    void begin(Transfer transfer) { m_pending = transfer; }
    // The user closed the progress dialog.
    void abandon() { m_pending = Transfer::None; }
    Transfer pending() const { return m_pending; }

    // One report of 64 bytes. shownCommand builds the configuration-write
    // command of the settings shown; it is asked for only when a measurement
    // passed its header checks, and its lines are part of the result.
    Reception receive(const quint8 *report, const std::function<wire::Report()> &shownCommand);

private:
    Reception configAnswer(const quint8 *report, wire::AnswerType type, Reception r);
    Reception measurementAnswer(const quint8 *report, const std::function<wire::Report()> &shownCommand,
                                Reception r);
    void fail(Reception &r, const QString &text);

    Transfer m_pending = Transfer::None;
};

} // namespace tavix::device
