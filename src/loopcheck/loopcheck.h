#pragma once

// The guided loop check of both analog outputs: the points of each output's
// signal range, the readings a technician takes at each point, their errors
// against a tolerance in percent of the span, and the record of the whole
// check (for the journal, the CSV export and the report). The window drives
// it and sends the commands; this decides. Plain module: QtCore only.

#include "device/deviceidentity.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tavix::loopcheck {

// The signal range of an output, as its selector lists it.
enum class Signal { ZeroTo20 = 0, FourTo20 = 1 };

double spanOf(Signal signal);          // 20 or 16 mA
QList<double> pointsOf(Signal signal); // 0, 5 … 20 or 4, 8 … 20 mA
QString signalText(Signal signal);     // "0..20mA", "4..20mA"

inline constexpr double DefaultSettlingSeconds = 2.0;
inline constexpr double DefaultTolerancePercent = 0.5;
// A meter reading above this is no reading of a 0-20 mA loop.
inline constexpr double MaxReading = 25.0;
// A meter's own offset may show a little below 0 mA at the 0 mA point, and
// the record keeps what it showed; further below, the meter is connected
// the wrong way round.
inline constexpr double MinReading = -0.5;

// A reading as typed: a number with a decimal comma (a point is taken too),
// -0.5 to 25 mA. The problem, in the user's language, when it is none.
struct TypedReading
{
    std::optional<double> value;
    QString problem;
};
TypedReading parseReading(const QString &text);

enum class Verdict { Open, Pass, Fail, Skipped, NotChecked };

struct OutputResult
{
    std::optional<double> reading; // mA
    double error = 0;              // reading - nominal, mA
    double errorPercent = 0;       // of the output's span
    Verdict verdict = Verdict::Open;
};

struct Point
{
    double milliAmp = 0;              // forced on both outputs
    std::array<bool, 2> checked{};    // the point belongs to the output's range
    std::array<OutputResult, 2> out;
    bool done = false;
};

enum class Outcome { Passed, Failed, Incomplete };

class LoopCheck
{
public:
    LoopCheck(std::array<Signal, 2> outputSignals, double tolerancePercent);

    const QList<Point> &points() const { return m_points; }
    std::array<Signal, 2> outputSignals() const { return m_signals; }
    double tolerancePercent() const { return m_tolerance; }

    // The point being checked; points().size() once all are done.
    int current() const { return m_current; }
    bool finished() const { return m_current >= m_points.size(); }
    // The test current of the current point in 0.1 mA, as the command carries it.
    quint8 currentTenths() const;

    // Records the readings of the current point (one for each output the
    // point checks) and moves on. False, and nothing recorded, when a
    // reading the point needs is missing.
    bool record(const std::array<std::optional<double>, 2> &readings);
    // Skips the current point: recorded as skipped, never as passed.
    void skip();
    // The check ended before its last point.
    void abandon() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned; }

    // Passed only when every point was checked and each reading within the
    // tolerance; an abandoned check, or one with a skipped point, is
    // incomplete unless a reading already failed.
    Outcome outcome() const;

private:
    OutputResult judge(int output, double nominal, double reading) const;

    std::array<Signal, 2> m_signals;
    double m_tolerance;
    QList<Point> m_points;
    int m_current = 0;
    bool m_abandoned = false;
};

QString outcomeKey(Outcome outcome);        // "passed", "failed", "incomplete"
QString outcomeText(Outcome outcome);       // in the user's language
QString verdictText(Verdict verdict);       // in the user's language

// What a finished or abandoned check leaves behind.
struct Record
{
    QDateTime time;
    QString technician;
    double settlingSeconds = DefaultSettlingSeconds;
    std::array<QString, 2> sources; // "LF", "Temperatur", as shown
    device::DeviceIdentity device;
    std::optional<quint16> configChecksum;
};

// The record as the journal keeps it.
QJsonObject recordJson(const LoopCheck &check, const Record &record);
// A record read back, as lines for a person: the technician, the outcome,
// and one line per point. Tolerates records of other shapes.
QStringList summaryLines(const QJsonObject &json);
// The outcome, the technician and the tolerance in one line.
QString resultLine(const QJsonObject &json);
// The points as a table for a fixed-width font: the nominal current, then
// each output's reading, error in % of the span and verdict.
QStringList tableLines(const QJsonObject &json);

// The CSV export: header and lines, in the conventions of the live
// recording (";" separator, decimal comma, ISO 8601 time with offset);
// written by the caller with a byte order mark and CR LF.
QString csvHeader();
QStringList csvLines(const LoopCheck &check, const Record &record);

} // namespace tavix::loopcheck
