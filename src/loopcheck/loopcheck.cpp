/*
 * Decides the guided loop check and turns its result into text. A LoopCheck lists the points of
 * both outputs' ranges, records the readings typed at the current point (or a skip) and judges
 * each against the tolerance in percent of that output's span. recordJson stores a finished or
 * abandoned check as JSON with fixed keys. summaryLines, resultLine and tableLines read such JSON
 * back, so they work on journal entries of earlier sessions as well. csvHeader and csvLines write
 * the same check as CSV, one line per checked output and point, with the header's 13 columns in
 * the lines' order.
 */
#include "loopcheck/loopcheck.h"

#include "app/numbertext.h"
#include "i18n/messages.h"
#include "tools/csv.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace tavix::loopcheck {

using i18n::rs;

namespace {

// Readings are typed to a thousandth at most; a difference below this is
// the doubles' own.
constexpr double Epsilon = 1e-9;

// These keys are what the journal keeps, so they must not change; verdictFromKey finds a verdict
// by comparing against each of them.
QString verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Open:
        return QStringLiteral("open");
    case Verdict::Pass:
        return QStringLiteral("pass");
    case Verdict::Fail:
        return QStringLiteral("fail");
    case Verdict::Skipped:
        return QStringLiteral("skipped");
    case Verdict::NotChecked:
        return QStringLiteral("notchecked");
    }
    return QString();
}

// An unknown or missing key gives nullopt, and the readers then skip that output.
std::optional<Verdict> verdictFromKey(const QString &key)
{
    for (Verdict v : {Verdict::Open, Verdict::Pass, Verdict::Fail, Verdict::Skipped, Verdict::NotChecked}) {
        if (verdictKey(v) == key)
            return v;
    }
    return std::nullopt;
}

// Numbers as the program stores them: decimal comma, no grouping, rounded
// to what a meter shows.
QString stored(double value)
{
    // Rounds to four decimals first, so 12.00004 is stored as 12 and a double's noise never
    // reaches the text.
    return formatGeneral(std::round(value * 10000.0) / 10000.0);
}

QString signedPercent(double value)
{
    // The sign is chosen apart from the magnitude, so 0 gets "+", and a negative value gets the
    // typographic minus sign, not a hyphen.
    const QString text = formatNumber(std::abs(value), 2);
    return (value < 0 ? QStringLiteral("−") : QStringLiteral("+")) + text + QStringLiteral(" %");
}

} // namespace

double spanOf(Signal signal)
{
    // judge divides by this, so the same error in mA is a larger percentage on 4..20 mA than on
    // 0..20 mA.
    return signal == Signal::FourTo20 ? 16.0 : 20.0;
}

QList<double> pointsOf(Signal signal)
{
    // Five points per range, each a whole number, so the exact comparisons in the constructor and
    // in contains() are reliable.
    if (signal == Signal::FourTo20)
        return {4, 8, 12, 16, 20};
    return {0, 5, 10, 15, 20};
}

QString signalText(Signal signal)
{
    return signal == Signal::FourTo20 ? QStringLiteral("4..20mA") : QStringLiteral("0..20mA");
}

TypedReading parseReading(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(QLatin1String("mA"), Qt::CaseInsensitive))
        t = t.chopped(2).trimmed();
    if (t.isEmpty())
        return {std::nullopt, rs("loop.rsmesswertfehlt")};
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {std::nullopt, rs("loop.rskeinezahl")};
    // The bounds are inclusive, so -0.5 and 25 are accepted.
    if (value < MinReading)
        return {std::nullopt, rs("loop.rsnegativ")};
    if (value > MaxReading)
        return {std::nullopt, rs("loop.rszugross")};
    return {value, QString()};
}

LoopCheck::LoopCheck(std::array<Signal, 2> outputSignals, double tolerancePercent)
    : m_signals(outputSignals), m_tolerance(tolerancePercent)
{
    // Both outputs carry the one forced current: every point of either
    // range, each output judged at the points of its own range.
    QList<double> all = pointsOf(outputSignals[0]) + pointsOf(outputSignals[1]);
    // With 0..20 and 4..20 mA the merged list is 0, 4, 5, 8, 10, 12, 15, 16, 20: nine points, and
    // only 20 belongs to both ranges. With the same range on both outputs there are five.
    std::sort(all.begin(), all.end());
    // unique only removes neighbours, which is why the list is sorted first.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (double mA : all) {
        Point p;
        p.milliAmp = mA;
        for (int o = 0; o < 2; ++o) {
            // A point outside an output's range is marked NotChecked from the start, so outcome()
            // never counts it as open.
            p.checked[o] = pointsOf(outputSignals[o]).contains(mA);
            p.out[o].verdict = p.checked[o] ? Verdict::Open : Verdict::NotChecked;
        }
        m_points.append(p);
    }
}

quint8 LoopCheck::currentTenths() const
{
    // After the last point the command carries 0.
    if (finished())
        return 0;
    // 12 mA gives 120 and 20 mA gives 200; lround stops 12 × 10 from coming out as 119.999 and
    // being cut to 119.
    return quint8(std::lround(m_points.at(m_current).milliAmp * 10));
}

// Example: nominal 12 mA, reading 12.08 mA. The error is 0.08 mA, which is 0.5 % of a 16 mA span
// and passes a 0.5 % tolerance; Epsilon keeps a computed 0.5000000001 from failing. On 0..20 mA
// the same reading is 0.4 %.
OutputResult LoopCheck::judge(int output, double nominal, double reading) const
{
    OutputResult r;
    r.reading = reading;
    r.error = reading - nominal;
    r.errorPercent = r.error / spanOf(m_signals[output]) * 100.0;
    r.verdict = std::abs(r.errorPercent) <= m_tolerance + Epsilon ? Verdict::Pass : Verdict::Fail;
    return r;
}

// All needed readings are checked in a first pass before any is written, so a refusal leaves the
// point exactly as it was. A reading for an output the point does not check is ignored.
bool LoopCheck::record(const std::array<std::optional<double>, 2> &readings)
{
    if (finished())
        return false;
    Point &p = m_points[m_current];
    for (int o = 0; o < 2; ++o) {
        if (p.checked[o] && !readings[o])
            return false;
    }
    for (int o = 0; o < 2; ++o) {
        if (p.checked[o])
            p.out[o] = judge(o, p.milliAmp, *readings[o]);
    }
    p.done = true;
    ++m_current;
    return true;
}

// A skipped output keeps no reading and has an error of 0, so the export leaves its numbers empty.
void LoopCheck::skip()
{
    if (finished())
        return;
    Point &p = m_points[m_current];
    for (int o = 0; o < 2; ++o) {
        if (p.checked[o])
            p.out[o] = OutputResult{std::nullopt, 0, 0, Verdict::Skipped};
    }
    p.done = true;
    ++m_current;
}

// The result depends on the points, not on how far the check got.
Outcome LoopCheck::outcome() const
{
    // complete starts out false for an abandoned or unfinished check, and no point can set it back
    // to true.
    bool complete = finished() && !m_abandoned;
    for (const Point &p : m_points) {
        for (const OutputResult &r : p.out) {
            // One failed reading anywhere decides at once, even in an abandoned check.
            if (r.verdict == Verdict::Fail)
                return Outcome::Failed;
            // Open means the point was never reached; NotChecked outputs count neither way.
            if (r.verdict == Verdict::Skipped || r.verdict == Verdict::Open)
                complete = false;
        }
    }
    return complete ? Outcome::Passed : Outcome::Incomplete;
}

QString outcomeKey(Outcome outcome)
{
    // Incomplete falls through to the return below, so any value outside the three also gives
    // "incomplete".
    switch (outcome) {
    case Outcome::Passed:
        return QStringLiteral("passed");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::Incomplete:
        break;
    }
    return QStringLiteral("incomplete");
}

QString outcomeText(Outcome outcome)
{
    // Incomplete also falls through to the common return, as in outcomeKey.
    switch (outcome) {
    case Outcome::Passed:
        return rs("loop.rsbestanden");
    case Outcome::Failed:
        return rs("loop.rsnichtbestanden");
    case Outcome::Incomplete:
        break;
    }
    return rs("loop.rsunvollstaendig");
}

QString verdictText(Verdict verdict)
{
    // An open verdict has no text yet; an output the point does not check shows a dash, in every
    // language.
    switch (verdict) {
    case Verdict::Open:
        return QString();
    case Verdict::Pass:
        return rs("loop.rsok");
    case Verdict::Fail:
        return rs("loop.rsfehler");
    case Verdict::Skipped:
        return rs("loop.rsuebersprungen");
    case Verdict::NotChecked:
        return QStringLiteral("–");
    }
    return QString();
}

// An output gets reading, error and percent only when it has a reading. Skipped, open and
// unchecked outputs carry their verdict alone; the readers test for "reading" to tell these cases
// apart. Error and percent are rounded to four decimals, but the reading is stored as typed.
QJsonObject recordJson(const LoopCheck &check, const Record &record)
{
    QJsonArray outputs;
    for (int o = 0; o < 2; ++o)
        outputs.append(QJsonObject{{QStringLiteral("signal"), signalText(check.outputSignals()[o])},
                                   {QStringLiteral("source"), record.sources[o]}});
    QJsonArray points;
    for (const Point &p : check.points()) {
        QJsonObject point{{QStringLiteral("mA"), p.milliAmp}};
        for (int o = 0; o < 2; ++o) {
            const OutputResult &r = p.out[o];
            QJsonObject out{{QStringLiteral("verdict"), verdictKey(r.verdict)}};
            if (r.reading) {
                out.insert(QStringLiteral("reading"), *r.reading);
                out.insert(QStringLiteral("error"), std::round(r.error * 10000.0) / 10000.0);
                out.insert(QStringLiteral("percent"), std::round(r.errorPercent * 10000.0) / 10000.0);
            }
            point.insert(o == 0 ? QStringLiteral("out1") : QStringLiteral("out2"), out);
        }
        points.append(point);
    }
    return QJsonObject{{QStringLiteral("technician"), record.technician},
                       {QStringLiteral("outcome"), outcomeKey(check.outcome())},
                       {QStringLiteral("tolerance"), check.tolerancePercent()},
                       {QStringLiteral("settling"), record.settlingSeconds},
                       {QStringLiteral("outputs"), outputs},
                       {QStringLiteral("points"), points}};
}

QStringList summaryLines(const QJsonObject &json)
{
    QStringList lines;
    // The technician line appears whenever the key exists, even with an empty name; resultLine
    // instead drops an empty name.
    if (json.contains(QStringLiteral("technician")))
        lines << rs("loop.rstechniker") + QStringLiteral(": ") + json.value(QStringLiteral("technician")).toString();
    const QString outcome = json.value(QStringLiteral("outcome")).toString();
    // An outcome key from a record of another shape matches none of the three, and no outcome line
    // is written.
    for (Outcome o : {Outcome::Passed, Outcome::Failed, Outcome::Incomplete}) {
        if (outcomeKey(o) == outcome)
            lines << rs("loop.rsergebnis") + QStringLiteral(": ") + outcomeText(o);
    }
    // A tolerance that is not a number is left out rather than shown as 0.
    if (json.value(QStringLiteral("tolerance")).isDouble()) {
        lines << rs("loop.rstoleranz") + QStringLiteral(": ")
                + formatGeneral(json.value(QStringLiteral("tolerance")).toDouble()) + QStringLiteral(" % ")
                + rs("loop.rsderspanne");
    }
    const QJsonArray outputs = json.value(QStringLiteral("outputs")).toArray();
    for (const QJsonValue &v : json.value(QStringLiteral("points")).toArray()) {
        const QJsonObject p = v.toObject();
        QStringList parts;
        for (int o = 0; o < 2; ++o) {
            const QJsonObject out = p.value(o == 0 ? QStringLiteral("out1") : QStringLiteral("out2")).toObject();
            const std::optional<Verdict> verdict = verdictFromKey(out.value(QStringLiteral("verdict")).toString());
            // Outputs with no verdict, an unknown verdict or NotChecked are skipped, and a point
            // where both are skipped gets no line at all.
            if (!verdict || *verdict == Verdict::NotChecked)
                continue;
            QString part = rs("loop.rsausgang").arg(o + 1) + QLatin1Char(' ');
            // Only an output with a reading shows the value and the signed percentage; a skipped
            // one shows its verdict alone.
            if (out.value(QStringLiteral("reading")).isDouble()) {
                part += stored(out.value(QStringLiteral("reading")).toDouble()) + QStringLiteral(" mA (")
                    + signedPercent(out.value(QStringLiteral("percent")).toDouble()) + QStringLiteral(") ");
            }
            parts << part + verdictText(*verdict);
        }
        if (!parts.isEmpty())
            lines << stored(p.value(QStringLiteral("mA")).toDouble()) + QStringLiteral(" mA: ")
                    + parts.join(QStringLiteral(" · "));
    }
    return lines;
}

QString resultLine(const QJsonObject &json)
{
    // The parts appear in the order outcome, technician, tolerance, each only when present, joined
    // by " · ".
    QStringList parts;
    const QString outcome = json.value(QStringLiteral("outcome")).toString();
    for (Outcome o : {Outcome::Passed, Outcome::Failed, Outcome::Incomplete}) {
        if (outcomeKey(o) == outcome)
            parts << outcomeText(o);
    }
    const QString technician = json.value(QStringLiteral("technician")).toString();
    if (!technician.isEmpty())
        parts << rs("loop.rstechniker") + QStringLiteral(": ") + technician;
    if (json.value(QStringLiteral("tolerance")).isDouble()) {
        parts << rs("loop.rstoleranz") + QStringLiteral(": ")
                + formatGeneral(json.value(QStringLiteral("tolerance")).toDouble()) + QStringLiteral(" % ")
                + rs("loop.rsderspanne");
    }
    return parts.join(QStringLiteral(" · "));
}

// No points gives no lines at all, not even a title.
QStringList tableLines(const QJsonObject &json)
{
    const QJsonArray points = json.value(QStringLiteral("points")).toArray();
    if (points.isEmpty())
        return {};
    const QJsonArray outputs = json.value(QStringLiteral("outputs")).toArray();
    // Cells row by row: the nominal current, then three per output.
    QList<QStringList> rows;
    // Seven columns: the nominal current, then reading, error and verdict for output 1 and again
    // for output 2. Every row below has the same seven cells.
    QStringList header{rs("loop.rssoll")};
    for (int o = 0; o < 2; ++o)
        header << rs("loop.rsmesswert") << rs("loop.rsfehlerspalte") << rs("loop.rsergebnis");
    rows << header;
    for (const QJsonValue &v : points) {
        const QJsonObject p = v.toObject();
        QStringList row{stored(p.value(QStringLiteral("mA")).toDouble()) + QStringLiteral(" mA")};
        for (int o = 0; o < 2; ++o) {
            const QJsonObject out = p.value(o == 0 ? QStringLiteral("out1") : QStringLiteral("out2")).toObject();
            const std::optional<Verdict> verdict = verdictFromKey(out.value(QStringLiteral("verdict")).toString());
            if (!verdict || *verdict == Verdict::NotChecked) {
                // An output the point does not check shows a dash in its reading column and leaves
                // the other two empty, so the columns stay aligned.
                row << QStringLiteral("–") << QString() << QString();
                continue;
            }
            const bool read = out.value(QStringLiteral("reading")).isDouble();
            row << (read ? stored(out.value(QStringLiteral("reading")).toDouble()) + QStringLiteral(" mA") : QString())
                << (read ? signedPercent(out.value(QStringLiteral("percent")).toDouble()) : QString())
                << verdictText(*verdict);
        }
        rows << row;
    }
    // Each width is the longest cell of that column, the header included.
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    const QString gap(2, QLatin1Char(' '));
    const auto trimmedEnd = [](QString line) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        return line;
    };
    // The outputs' names over their three columns, widened when a name is longer.
    QString title = QString(widths[0], QLatin1Char(' '));
    for (int o = 0; o < 2; ++o) {
        QString name = rs("loop.rsausgang").arg(o + 1);
        const QString signal = outputs.at(o).toObject().value(QStringLiteral("signal")).toString();
        if (!signal.isEmpty())
            name += QStringLiteral(" (") + signal + QLatin1Char(')');
        // The three columns of output o plus the two gaps between them. With widths 8, 7 and 4 the
        // span is 23; a 26-character name widens the verdict column by 3, so the data rows below
        // line up with the title.
        const qsizetype span = widths[1 + 3 * o] + widths[2 + 3 * o] + widths[3 + 3 * o] + 2 * gap.size();
        if (name.size() > span)
            widths[3 + 3 * o] += name.size() - span;
        // The title begins with the first column's width in spaces, so each name starts over its
        // own reading column.
        title += gap + name.leftJustified(std::max(span, name.size()));
    }
    // Padding leaves spaces at the end of the last column; trimmedEnd removes them from every
    // line.
    QStringList lines{trimmedEnd(title)};
    for (const QStringList &row : rows) {
        // The nominal currents are right-justified so their digits line up; every other cell is
        // left-justified.
        QString line = row[0].rightJustified(widths[0]);
        for (qsizetype c = 1; c < row.size(); ++c)
            line += gap + row[c].leftJustified(widths[c]);
        lines << trimmedEnd(line);
    }
    return lines;
}

QString csvHeader()
{
    // Each header text goes through csvField, as the user's language may put the separator or
    // quotes in it.
    const auto field = [](const char *key) { return tools::csvField(rs(key)); };
    return QStringList{field("loop.rscsvzeit"),      field("loop.rstechniker"),   field("loop.rscsvgeraet"),
                       field("loop.rscsvkonfigcrc"), field("loop.rscsvtoleranz"), field("loop.rscsvpunkt"),
                       field("loop.rscsvausgang"),   field("loop.rscsvsignal"),   field("loop.rscsvquelle"),
                       field("loop.rscsvmesswert"),  field("loop.rscsvfehler"),   field("loop.rscsvfehlerprozent"),
                       field("loop.rsergebnis")}
        .join(tools::CsvSeparator);
}

// Writes one line for each point and checked output, with the record's time, technician, device,
// checksum and tolerance repeated on every line. Free texts go through csvField; times, numbers
// and the signal text are written as they are.
QStringList csvLines(const LoopCheck &check, const Record &record)
{
    const QString device = record.device.text();
    // A record without a configuration checksum leaves that column empty.
    const QString checksum = record.configChecksum
        ? checksumText(*record.configChecksum)
        : QString();
    QStringList lines;
    for (const Point &p : check.points()) {
        for (int o = 0; o < 2; ++o) {
            const OutputResult &r = p.out[o];
            // Outputs outside the point's range get no line, so a 0..20/4..20 check writes 10
            // lines.
            if (r.verdict == Verdict::NotChecked)
                continue;
            // An output left open by an abandoned check is shown with the "incomplete" outcome
            // text, because verdictText would give an empty cell.
            QStringList fields{tools::isoDateTime(record.time),
                               tools::csvField(record.technician),
                               tools::csvField(device),
                               checksum,
                               stored(check.tolerancePercent()),
                               stored(p.milliAmp),
                               QString::number(o + 1),
                               signalText(check.outputSignals()[o]),
                               tools::csvField(record.sources[o]),
                               r.reading ? stored(*r.reading) : QString(),
                               r.reading ? stored(r.error) : QString(),
                               r.reading ? stored(r.errorPercent) : QString(),
                               tools::csvField(r.verdict == Verdict::Open ? outcomeText(Outcome::Incomplete)
                                                                         : verdictText(r.verdict))};
            lines << fields.join(tools::CsvSeparator);
        }
    }
    return lines;
}

} // namespace tavix::loopcheck
