#include "loopcheck/loopcheckwindow.h"

#include "ui_loopcheckwindow.h"

#include "app/numbertext.h"
#include "app/safefile.h"
#include "app/windowplacement.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "live/csvrecording.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QDateTime>
#include <QDir>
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

const QColor FailFill(0xff, 0xd6, 0xd6);
const QColor PassFill(0xdf, 0xf2, 0xdf);

QString milliAmp(double value)
{
    return tavix::formatNumber(value, 1);
}

QString errorText(const loop::OutputResult &r)
{
    if (!r.reading)
        return QString();
    const auto sign = [](double v) { return v < 0 ? QStringLiteral("−") : QStringLiteral("+"); };
    return sign(r.error) + tavix::formatNumber(std::abs(r.error), 3) + QStringLiteral(" mA (") + sign(r.errorPercent)
        + tavix::formatNumber(std::abs(r.errorPercent), 2) + QStringLiteral(" %)");
}

} // namespace

LoopCheckWindow::LoopCheckWindow(Host host, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LoopCheckWindow>()), m_host(std::move(host))
{
    ui->setupUi(this);
    // While the outputs are forced nothing else may send to the device or
    // change what is being checked.
    setWindowModality(Qt::ApplicationModal);
    m_timer = new QTimer(this);
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &LoopCheckWindow::tick);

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

    ui->Tabelle->setColumnCount(7);
    ui->Tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->Tabelle->horizontalHeader()->setStretchLastSection(true);

    m_prompts.askSavePath = [this](const QString &caption, const QString &suggestion, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, suggestion, filter);
    };
    m_prompts.showMessage = [this](const QString &text) {
        QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), text);
    };
    setState(State::Idle);
}

LoopCheckWindow::~LoopCheckWindow()
{
    // The owner destroys the window while the device can still be reached.
    if (running())
        finish(true);
}

void LoopCheckWindow::setPrompts(const Prompts &answers)
{
    if (answers.askSavePath)
        m_prompts.askSavePath = answers.askSavePath;
    if (answers.showMessage)
        m_prompts.showMessage = answers.showMessage;
}

void LoopCheckWindow::showCheck()
{
    if (!running()) {
        showOutputs();
        if (ui->Techniker->text().isEmpty())
            ui->Techniker->setText(m_host.lastTechnician());
        if (m_state == State::Done) {
            // A finished check stays on view until the next one starts.
        } else {
            setState(State::Idle);
        }
    }
    tavix::showOver(this, parentWidget());
}

void LoopCheckWindow::showOutputs()
{
    // A running check keeps the outputs it started with.
    std::array<loop::Signal, 2> outputSignals{};
    std::array<QString, 2> sources;
    if (running() && m_check) {
        outputSignals = m_check->outputSignals();
        sources = m_record.sources;
    } else {
        const Setup setup = m_host.setup();
        outputSignals = setup.outputSignals;
        sources = setup.sources;
    }
    ui->LabelAusgaenge->setText(rs("loop.rsausgaenge").arg(loop::signalText(outputSignals[0]), sources[0],
                                                            loop::signalText(outputSignals[1]), sources[1]));
}

QString LoopCheckWindow::forcedText() const
{
    if (!m_check || m_check->finished())
        return QString();
    return rs("loop.rsfest").arg(milliAmp(m_check->points().at(m_check->current()).milliAmp));
}

void LoopCheckWindow::BtnStartClick()
{
    if (running())
        return;
    if (ui->Techniker->text().trimmed().isEmpty()) {
        ui->LabelStatus->setText(rs("loop.rsnamefehlt"));
        ui->Techniker->setFocus();
        return;
    }
    const Setup setup = m_host.setup();
    m_check = std::make_unique<loop::LoopCheck>(setup.outputSignals, ui->Toleranz->value());
    m_record = {};
    m_record.technician = ui->Techniker->text().trimmed();
    m_record.settlingSeconds = ui->Einschwingzeit->value();
    m_record.sources = setup.sources;
    m_record.device = setup.device;
    m_record.configChecksum = setup.configChecksum;
    m_host.started();
    showTable();
    forcePoint();
}

void LoopCheckWindow::forcePoint()
{
    clearReadings();
    if (!m_host.force(m_check->currentTenths())) {
        // The last point's current may still be on the outputs.
        m_host.release();
        m_forced = false;
        pause(rs("loop.rssendefehler"));
        return;
    }
    m_forced = true;
    m_ticksLeft = int(std::lround(ui->Einschwingzeit->value() * 1000.0 / TickMs));
    setState(State::Settling);
    if (m_ticksLeft <= 0)
        tick();
    else
        m_timer->start();
}

void LoopCheckWindow::tick()
{
    if (m_state != State::Settling) {
        m_timer->stop();
        return;
    }
    if (--m_ticksLeft > 0) {
        showStatus();
        return;
    }
    m_timer->stop();
    setState(State::Reading);
    const loop::Point &p = m_check->points().at(m_check->current());
    (p.checked[0] ? ui->Messwert1 : ui->Messwert2)->setFocus();
}

void LoopCheckWindow::BtnWeiterClick()
{
    if (m_state != State::Reading)
        return;
    const loop::Point &p = m_check->points().at(m_check->current());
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
    if (!ok || !m_check->record(readings))
        return;
    showTable();
    if (m_check->finished())
        finish(false);
    else
        forcePoint();
}

void LoopCheckWindow::BtnWiederholenClick()
{
    if (m_state != State::Reading && m_state != State::Settling && m_state != State::Paused)
        return;
    m_timer->stop();
    forcePoint();
}

void LoopCheckWindow::BtnUeberspringenClick()
{
    if (!running())
        return;
    m_timer->stop();
    m_check->skip();
    showTable();
    if (m_check->finished())
        finish(false);
    else if (m_state == State::Paused)
        pause(m_pauseText); // the next point waits for "Wiederholen" too
    else
        forcePoint();
}

void LoopCheckWindow::BtnAbbrechenClick()
{
    if (running())
        finish(true);
}

void LoopCheckWindow::finish(bool abandoned)
{
    m_timer->stop();
    // The release goes out whatever the state: a current may be forced.
    m_host.release();
    m_forced = false;
    if (abandoned)
        m_check->abandon();
    m_record.time = QDateTime::currentDateTime();
    showTable();
    setState(State::Done);
    m_host.ended(*m_check, m_record);
}

void LoopCheckWindow::pause(const QString &why)
{
    m_timer->stop();
    m_pauseText = why;
    setState(State::Paused);
}

void LoopCheckWindow::deviceDisconnected()
{
    // A current forced before may still be on the outputs of a device with
    // its own supply; the host releases it when the device is back.
    m_forced = false;
    if (running())
        pause(rs("loop.rsgetrennt"));
}

void LoopCheckWindow::releaseSent()
{
    if (!running())
        ui->LabelStatus->setText(rs("loop.rsfreigegeben"));
}

void LoopCheckWindow::deviceConnected(bool released)
{
    if (!released)
        return;
    if (running() && m_check && !m_check->finished())
        pause(rs("loop.rszurueck").arg(milliAmp(m_check->points().at(m_check->current()).milliAmp)));
    else
        ui->LabelStatus->setText(rs("loop.rszurueckfrei"));
}

void LoopCheckWindow::closeEvent(QCloseEvent *event)
{
    if (running())
        finish(true);
    QDialog::closeEvent(event);
}

void LoopCheckWindow::done(int result)
{
    if (running())
        finish(true);
    QDialog::done(result);
}

void LoopCheckWindow::hideEvent(QHideEvent *event)
{
    // A window the system hides (its owner minimised) is still open; one
    // hidden by the program is gone for the user.
    if (!event->spontaneous() && running())
        finish(true);
    QDialog::hideEvent(event);
}

void LoopCheckWindow::setState(State state)
{
    m_state = state;
    const bool reading = state == State::Reading;
    const loop::Point *p = m_check && !m_check->finished() ? &m_check->points().at(m_check->current()) : nullptr;
    ui->Messwert1->setEnabled(reading && p && p->checked[0]);
    ui->Messwert2->setEnabled(reading && p && p->checked[1]);
    ui->BtnStart->setEnabled(!running());
    ui->BtnWeiter->setEnabled(reading);
    ui->BtnWiederholen->setEnabled(running());
    ui->BtnUeberspringen->setEnabled(running());
    ui->BtnAbbrechen->setEnabled(running());
    ui->BtnCsv->setEnabled(state == State::Done);
    ui->Techniker->setEnabled(!running());
    ui->Einschwingzeit->setEnabled(!running());
    ui->Toleranz->setEnabled(!running());
    showStatus();
}

void LoopCheckWindow::showStatus()
{
    QString text;
    switch (m_state) {
    case State::Idle:
        text = rs("loop.rsbereit");
        break;
    case State::Settling:
        text = rs("loop.rseinschwingen")
                   .arg(forcedText(), tavix::formatNumber(std::ceil(m_ticksLeft * TickMs / 100.0) / 10.0, 1));
        break;
    case State::Reading:
        text = rs("loop.rsablesen").arg(forcedText());
        break;
    case State::Paused:
        text = m_pauseText;
        break;
    case State::Done:
        text = m_check && m_check->abandoned() ? rs("loop.rsabgebrochen") : rs("loop.rsfreigegeben");
        break;
    }
    ui->LabelStatus->setText(text);

    // Beside each field: why it is closed at this point, or what the
    // simulated meter shows.
    const loop::Point *p = m_check && !m_check->finished() && running() ? &m_check->points().at(m_check->current())
                                                                         : nullptr;
    QLabel *const hints[2] = {ui->Hinweis1, ui->Hinweis2};
    for (int o = 0; o < 2; ++o) {
        if (!p) {
            hints[o]->clear();
        } else if (!p->checked[o]) {
            hints[o]->setText(rs("loop.rsnichtgeprueft"));
        } else if (m_state == State::Reading && m_host.simulatedMeter && hints[o]->text().isEmpty()) {
            if (const std::optional<double> shown = m_host.simulatedMeter(o + 1))
                hints[o]->setText(rs("loop.rssimuliert").arg(tavix::formatNumber(*shown, 3)));
        }
    }
    ui->LabelErgebnis->setText(m_state == State::Done && m_check
                                   ? rs("loop.rsgesamt").arg(loop::outcomeText(m_check->outcome()))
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
    QTableWidget *table = ui->Tabelle;
    table->setHorizontalHeaderLabels({rs("loop.rspunkt"), rs("loop.rsausgang").arg(1), rs("loop.rsfehlerspalte"),
                                      rs("loop.rsergebnis"), rs("loop.rsausgang").arg(2), rs("loop.rsfehlerspalte"),
                                      rs("loop.rsergebnis")});
    const QList<loop::Point> points = m_check ? m_check->points() : QList<loop::Point>();
    table->setRowCount(int(points.size()));
    for (int r = 0; r < points.size(); ++r) {
        const loop::Point &p = points.at(r);
        const auto cell = [&](int column, const QString &text, const QColor &fill = QColor()) {
            auto *item = new QTableWidgetItem(text);
            if (fill.isValid())
                item->setBackground(fill);
            table->setItem(r, column, item);
        };
        const bool current = m_check && r == m_check->current() && running();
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
    if (!m_check)
        return false;
    const QString path = tavix::live::withCsvExtension(chosenPath);
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    for (const QString &line : QStringList{loop::csvHeader()} + loop::csvLines(*m_check, m_record))
        bytes += line.toUtf8() + QByteArrayLiteral("\r\n");
    QString reason;
    if (tavix::writeFileSafely(path, bytes, &reason))
        return true;
    m_prompts.showMessage(rs("loop.rsexportfehler") + QLatin1Char('\n') + QDir::toNativeSeparators(path)
                          + QLatin1Char('\n') + reason);
    return false;
}

void LoopCheckWindow::BtnCsvClick()
{
    if (m_state != State::Done)
        return;
    const QString suggestion =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Schleifentest-")
                      + m_record.time.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".csv"));
    const QString path = m_prompts.askSavePath(ui->BtnCsv->text().remove(QLatin1Char('&')).remove(QChar(0x2026)),
                                               suggestion, rs("unit1.rscsvdatei") + QStringLiteral(" (*.csv)"));
    if (!path.isEmpty())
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
        showTable();
        showStatus();
    }
    QDialog::changeEvent(event);
}
