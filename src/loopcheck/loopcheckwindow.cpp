/*
 * Drives a LoopCheckRun and shows it. The buttons, and Enter in a reading field, pass the
 * technician's input to the run. The run's changed signal redraws the window through showRun,
 * which rebuilds the table only when the state or the point differs from what was last drawn, and
 * always ends with showStatus. pointForced empties the typed readings. releasedAfterwards leaves a
 * status text in m_afterwards, which Idle and Done show in place of their usual text until the
 * next Start. Abbrechen, closing, done, a hide the program causes and destruction all call abandon
 * on the run.
 */
#include "loopcheck/loopcheckwindow.h"

#include "ui_loopcheckwindow.h"

#include "app/numbertext.h"
#include "app/safefile.h"
#include "app/windowplacement.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "tools/csv.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

using tavix::i18n::rs;
namespace loop = tavix::loopcheck;

namespace {

// Backgrounds of the result cells. Only Fail and Pass get one; every other verdict keeps the
// default.
const QColor FailFill(0xff, 0xd6, 0xd6);
const QColor PassFill(0xdf, 0xf2, 0xdf);

// Point currents are shown with one decimal place.
QString milliAmp(double value)
{
    return tavix::formatNumber(value, 1);
}

// The sign is written apart from the magnitude so a negative error gets the "−" sign and zero gets
// "+". The current error has three decimals and the percent error has two. An output without a
// reading gets an empty cell.
QString errorText(const loop::OutputResult &r)
{
    if (!r.reading)
        return QString();
    const auto sign = [](double v) { return v < 0 ? QStringLiteral("−") : QStringLiteral("+"); };
    return sign(r.error) + tavix::formatNumber(std::abs(r.error), 3) + QStringLiteral(" mA (") + sign(r.errorPercent)
        + tavix::formatNumber(std::abs(r.errorPercent), 2) + QStringLiteral(" %)");
}

} // namespace

// m_run works on the same ForcedOutputs that releasePending asks, so the window reports the
// release the run owes.
LoopCheckWindow::LoopCheckWindow(tavix::device::ForcedOutputs &outputs, Host host, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LoopCheckWindow>()), m_outputs(outputs), m_run(outputs),
      m_host(std::move(host))
{
    // Must come before the connects below, which reach the widgets through ui.
    ui->setupUi(this);
    // While the outputs are forced nothing else may send to the device or
    // change what is being checked.
    setWindowModality(Qt::ApplicationModal);

    // Readings typed for an earlier forcing are not entered for the point forced now.
    connect(&m_run, &loop::LoopCheckRun::pointForced, this, &LoopCheckWindow::clearReadings);
    connect(&m_run, &loop::LoopCheckRun::changed, this, &LoopCheckWindow::showRun);
    // The run sends this only when it is not running. The text is kept so that showStatus shows it
    // for Idle and Done, and it is also written straight away because no changed signal has to
    // follow.
    connect(&m_run, &loop::LoopCheckRun::releasedAfterwards, this, [this](tavix::device::ForcedOutputs::Release how) {
        m_afterwards = how == tavix::device::ForcedOutputs::Release::OnReturn ? rs("loop.rszurueckfrei")
                                                                               : rs("loop.rsfreigegeben");
        ui->LabelStatus->setText(m_afterwards);
    });

    connect(ui->BtnStart, &QPushButton::clicked, this, &LoopCheckWindow::BtnStartClick);
    connect(ui->BtnWeiter, &QPushButton::clicked, this, &LoopCheckWindow::BtnWeiterClick);
    connect(ui->BtnWiederholen, &QPushButton::clicked, this, &LoopCheckWindow::BtnWiederholenClick);
    connect(ui->BtnUeberspringen, &QPushButton::clicked, this, &LoopCheckWindow::BtnUeberspringenClick);
    connect(ui->BtnAbbrechen, &QPushButton::clicked, this, &LoopCheckWindow::BtnAbbrechenClick);
    connect(ui->BtnCsv, &QPushButton::clicked, this, &LoopCheckWindow::BtnCsvClick);
    connect(ui->BtnSchliessen, &QPushButton::clicked, this, &QDialog::close);
    // Enter in a reading field is "Weiter".
    connect(ui->Messwert1, &QLineEdit::returnPressed, this, &LoopCheckWindow::BtnWeiterClick);
    connect(ui->Messwert2, &QLineEdit::returnPressed, this, &LoopCheckWindow::BtnWeiterClick);

    // One column for the point, then reading, error and result for each output, which matches the
    // indexes 1 + 3 * o used in showTable.
    ui->Tabelle->setColumnCount(7);
    ui->Tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->Tabelle->horizontalHeader()->setStretchLastSection(true);

    // The standard prompts; setPrompts can replace some of them later.
    m_prompts = Prompts::standard(this);
    // Sets the buttons and fields for an idle run before the window is first shown.
    showRun();
}

LoopCheckWindow::~LoopCheckWindow()
{
    // Ended while the window's parts still exist; the run sends the release.
    m_run.abandon();
}

void LoopCheckWindow::setTechnician(const QString &name)
{
    ui->Techniker->setText(name);
}

// While a check runs, nothing is reread: the outputs stay those the check started with. Otherwise
// the outputs come fresh from the host. The last technician is offered only when the field is
// empty, so a name from setTechnician or one typed earlier stays.
void LoopCheckWindow::showCheck()
{
    if (!running()) {
        showOutputs();
        if (ui->Techniker->text().isEmpty())
            ui->Techniker->setText(m_host.lastTechnician());
        // A finished check stays on view until the next one starts.
    }
    tavix::showOver(this, parentWidget());
}

void LoopCheckWindow::showOutputs()
{
    // A running check keeps the outputs it started with.
    std::array<loop::Signal, 2> outputSignals{};
    std::array<QString, 2> sources;
    if (running() && check()) {
        outputSignals = check()->outputSignals();
        sources = m_run.record().sources;
    } else {
        // Read from the host each time, so the label follows the settings as they are now.
        const Setup setup = m_host.setup();
        outputSignals = setup.outputSignals;
        sources = setup.sources;
    }
    ui->LabelAusgaenge->setText(rs("loop.rsausgaenge").arg(loop::signalText(outputSignals[0]), sources[0],
                                                            loop::signalText(outputSignals[1]), sources[1]));
}

// Empty once the check is finished, because then there is no point current.
QString LoopCheckWindow::forcedText() const
{
    const std::optional<double> point = m_run.pointMilliAmp();
    return point ? rs("loop.rsfest").arg(milliAmp(*point)) : QString();
}

// Ignored while a run is going. A name that is blank after trimming blocks the start. The old
// release status is cleared so it does not stand for the new run. The setup is taken from the host
// at the moment of the click.
void LoopCheckWindow::BtnStartClick()
{
    if (running())
        return;
    if (ui->Techniker->text().trimmed().isEmpty()) {
        ui->LabelStatus->setText(rs("loop.rsnamefehlt"));
        ui->Techniker->setFocus();
        return;
    }
    m_afterwards.clear();
    m_run.start(m_host.setup(), ui->Techniker->text().trimmed(), ui->Einschwingzeit->value(), ui->Toleranz->value());
}

// Acts only while reading. Only the outputs the current point checks are parsed; the others are
// sent as empty. Each parsed field's hint shows its problem, or is cleared when there is none. The
// first field that fails takes focus, and nothing is entered unless every checked field parsed.
void LoopCheckWindow::BtnWeiterClick()
{
    if (state() != State::Reading)
        return;
    const loop::Point &p = check()->points().at(check()->current());
    std::array<std::optional<double>, 2> readings;
    bool ok = true;
    QLineEdit *const fields[2] = {ui->Messwert1, ui->Messwert2};
    QLabel *const hints[2] = {ui->Hinweis1, ui->Hinweis2};
    for (int o = 0; o < 2; ++o) {
        if (!p.checked[o])
            continue;
        const loop::TypedReading typed = loop::parseReading(fields[o]->text());
        hints[o]->setText(typed.problem);
        if (!typed.value) {
            if (ok)
                fields[o]->setFocus();
            ok = false;
        }
        readings[o] = typed.value;
    }
    if (ok)
        m_run.enter(readings);
}

void LoopCheckWindow::BtnWiederholenClick()
{
    m_run.repeat();
}

void LoopCheckWindow::BtnUeberspringenClick()
{
    m_run.skip();
}

void LoopCheckWindow::BtnAbbrechenClick()
{
    m_run.abandon();
}

void LoopCheckWindow::closeEvent(QCloseEvent *event)
{
    // Ends the run before the base class closes the window, so the release is sent while the
    // window still exists.
    m_run.abandon();
    QDialog::closeEvent(event);
}

void LoopCheckWindow::done(int result)
{
    m_run.abandon();
    QDialog::done(result);
}

void LoopCheckWindow::hideEvent(QHideEvent *event)
{
    // A window the system hides (its owner minimised) is still open; one
    // hidden by the program is gone for the user.
    if (!event->spontaneous())
        m_run.abandon();
    QDialog::hideEvent(event);
}

// The reading fields open only in Reading, and only for the outputs the current point checks.
// Wiederholen, Überspringen and Abbrechen stay usable in every running state, Paused included. The
// CSV export is offered only for Done.
void LoopCheckWindow::showRun()
{
    const State now = state();
    const std::optional<double> point = m_run.pointMilliAmp();
    const bool reading = now == State::Reading;
    const loop::Point *p = check() && !check()->finished() ? &check()->points().at(check()->current()) : nullptr;
    ui->Messwert1->setEnabled(reading && p && p->checked[0]);
    ui->Messwert2->setEnabled(reading && p && p->checked[1]);
    ui->BtnStart->setEnabled(!running());
    ui->BtnWeiter->setEnabled(reading);
    ui->BtnWiederholen->setEnabled(running());
    ui->BtnUeberspringen->setEnabled(running());
    ui->BtnAbbrechen->setEnabled(running());
    ui->BtnCsv->setEnabled(now == State::Done);
    ui->Techniker->setEnabled(!running());
    ui->Einschwingzeit->setEnabled(!running());
    ui->Toleranz->setEnabled(!running());
    // The table changes with the point and with the end.
    if (now != m_shown || point != m_shownPoint)
        showTable();
    // Focus moves to the first checked field only when Reading begins, not on every changed
    // signal, so typing is not interrupted.
    if (reading && m_shown != State::Reading && p)
        (p->checked[0] ? ui->Messwert1 : ui->Messwert2)->setFocus();
    // Saved after the comparisons above, so the next call sees what this one drew.
    m_shown = now;
    m_shownPoint = point;
    showStatus();
}

void LoopCheckWindow::showStatus()
{
    using Pause = loop::LoopCheckRun::Pause;
    // Idle and Done show a release that came afterwards ahead of their own text. Returned shows
    // the point current, or 0 when there is none. Done otherwise tells an abandoned check from a
    // released one.
    QString text;
    switch (state()) {
    case State::Idle:
        text = m_afterwards.isEmpty() ? rs("loop.rsbereit") : m_afterwards;
        break;
    case State::Settling:
        text = rs("loop.rseinschwingen").arg(forcedText(), tavix::formatNumber(m_run.settlingLeft(), 1));
        break;
    case State::Reading:
        text = rs("loop.rsablesen").arg(forcedText());
        break;
    case State::Paused:
        switch (m_run.pause()) {
        case Pause::NotSent: text = rs("loop.rssendefehler"); break;
        case Pause::Unplugged: text = rs("loop.rsgetrennt"); break;
        case Pause::Returned: text = rs("loop.rszurueck").arg(milliAmp(m_run.pointMilliAmp().value_or(0))); break;
        case Pause::None: break;
        }
        break;
    case State::Done:
        if (!m_afterwards.isEmpty())
            text = m_afterwards;
        else
            text = check() && check()->abandoned() ? rs("loop.rsabgebrochen") : rs("loop.rsfreigegeben");
        break;
    }
    ui->LabelStatus->setText(text);

    // Beside each field: why it is closed at this point, or what the
    // simulated meter shows.
    const loop::Point *p = check() && !check()->finished() && running() ? &check()->points().at(check()->current())
                                                                         : nullptr;
    QLabel *const hints[2] = {ui->Hinweis1, ui->Hinweis2};
    // The simulated current is written only into an empty hint, so a parse problem left by Weiter
    // stays visible. simulatedMeter is called with the output number counted from 1; an empty
    // answer leaves the hint empty.
    for (int o = 0; o < 2; ++o) {
        if (!p) {
            hints[o]->clear();
        } else if (!p->checked[o]) {
            hints[o]->setText(rs("loop.rsnichtgeprueft"));
        } else if (state() == State::Reading && m_host.simulatedMeter && hints[o]->text().isEmpty()) {
            if (const std::optional<double> shown = m_host.simulatedMeter(o + 1))
                hints[o]->setText(rs("loop.rssimuliert").arg(tavix::formatNumber(*shown, 3)));
        }
    }
    // The overall result appears only when the run is Done.
    ui->LabelErgebnis->setText(state() == State::Done && check()
                                   ? rs("loop.rsgesamt").arg(loop::outcomeText(check()->outcome()))
                                   : QString());
}

void LoopCheckWindow::clearReadings()
{
    for (QLineEdit *field : {ui->Messwert1, ui->Messwert2})
        field->clear();
    ui->Hinweis1->clear();
    ui->Hinweis2->clear();
}

void LoopCheckWindow::showTable()
{
    // The headers are set again on every call, so a language change reaches them too. With no
    // check, the table has no rows.
    QTableWidget *table = ui->Tabelle;
    table->setHorizontalHeaderLabels({rs("loop.rspunkt"), rs("loop.rsausgang").arg(1), rs("loop.rsfehlerspalte"),
                                      rs("loop.rsergebnis"), rs("loop.rsausgang").arg(2), rs("loop.rsfehlerspalte"),
                                      rs("loop.rsergebnis")});
    const QList<loop::Point> points = check() ? check()->points() : QList<loop::Point>();
    table->setRowCount(int(points.size()));
    for (int r = 0; r < points.size(); ++r) {
        const loop::Point &p = points.at(r);
        const auto cell = [&](int column, const QString &text, const QColor &fill = QColor()) {
            auto *item = new QTableWidgetItem(text);
            if (fill.isValid())
                item->setBackground(fill);
            table->setItem(r, column, item);
        };
        // The arrow marks the current point only while the run is going, so a finished check shows
        // none.
        const bool current = check() && r == check()->current() && running();
        cell(0, milliAmp(p.milliAmp) + QStringLiteral(" mA") + (current ? QStringLiteral("  ◀") : QString()));
        for (int o = 0; o < 2; ++o) {
            const loop::OutputResult &out = p.out[o];
            const QColor fill = out.verdict == loop::Verdict::Fail ? FailFill
                : out.verdict == loop::Verdict::Pass              ? PassFill
                                                                  : QColor();
            cell(1 + 3 * o, out.reading ? tavix::formatNumber(*out.reading, 3) : QString());
            cell(2 + 3 * o, errorText(out));
            cell(3 + 3 * o, loop::verdictText(out.verdict), fill);
        }
    }
}

bool LoopCheckWindow::exportCsv(const QString &chosenPath)
{
    if (!check())
        return false;
    // The header line comes first, then the check's lines. On failure, the message names the
    // native path and the reason given by the writer.
    const QString path = tavix::tools::withCsvExtension(chosenPath);
    QString reason;
    if (tavix::tools::writeCsvFile(path, QStringList{loop::csvHeader()} + loop::csvLines(*check(), m_run.record()),
                                   &reason))
        return true;
    m_prompts.showMessage(rs("loop.rsexportfehler") + QLatin1Char('\n') + QDir::toNativeSeparators(path)
                          + QLatin1Char('\n') + reason);
    return false;
}

void LoopCheckWindow::BtnCsvClick()
{
    if (state() != State::Done)
        return;
    // Suggested in the documents folder and named after the time in the run's record.
    const QString suggestion =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Schleifentest-")
                      + m_run.record().time.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".csv"));
    // The title is the button text with the "&" mnemonic and the "…" (U+2026) removed. An empty
    // answer means the dialog was cancelled.
    const QString chosen =
        m_prompts.askFilePath({tavix::FileQuestion::Kind::Save, ui->BtnCsv->text().remove(QLatin1Char('&')).remove(QChar(0x2026)),
                               suggestion, rs("unit1.rscsvdatei") + QStringLiteral(" (*.csv)")});
    if (chosen.isEmpty())
        return;
    // Asked once ".csv" is added: that is the file replaced.
    const QString path = tavix::tools::withCsvExtension(chosen);
    if (QFileInfo::exists(path) && !m_prompts.askOverwrite(path))
        return;
    exportCsv(path);
}

void LoopCheckWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
        // Shown, the window is modal: the outputs on the screen are still
        // those it showed. Hidden, it reads them anew when it opens.
        if (isVisible())
            showOutputs();
        // The table and the status hold texts built with rs, so both are rebuilt in the new
        // language.
        showTable();
        showStatus();
    }
    QDialog::changeEvent(event);
}
