/*
 * Leads a series of devices one at a time through stages: Tag (enter the measuring point), Plug,
 * Write, ReadBack, optionally LoopCheck, and back to Tag, until the set count is reached or
 * finish() is called, when the summary CSV is written and the stage becomes Finished. DeviceLink's
 * signals and the write timer are handled only in the stage that expects them, so late or foreign
 * events change nothing. The device being handled is always the last row in m_rows (current()),
 * and every outcome goes through recordDevice or fail to saveRecord and deviceEnded. The
 * instruction is kept as message keys with arguments and translated only when instruction() is
 * asked for.
 */
#include "series/seriesrun.h"

#include "app/safefile.h"
#include "device/devicelink.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "journal/journalrecorder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

using tavix::i18n::rs;

namespace tavix::series {

namespace {

// The first byte in which two blocks differ; none when they are equal.
std::optional<int> firstDifference(const wire::BlockBytes &a, const wire::BlockBytes &b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return int(i);
    }
    return std::nullopt;
}

} // namespace

SeriesRun::SeriesRun(device::DeviceLink &link, journal::JournalRecorder *journal, Hooks hooks, QObject *parent)
    : QObject(parent), m_link(link), m_journal(journal), m_hooks(std::move(hooks))
{
    using device::DeviceLink;
    using device::Transfer;
    // Single shot, started after each write is accepted and stopped by the confirmation, a failure
    // or an unplug.
    m_writeTimeout.setSingleShot(true);
    m_writeTimeout.setInterval(WriteTimeoutMs);
    // Outside Write the timeout is ignored.
    connect(&m_writeTimeout, &QTimer::timeout, this, [this] {
        if (m_stage != Stage::Write)
            return;
        // A late answer must finish nothing.
        m_link.abandonTransfer();
        fail(rs("series.rskeineantwort"));
    });
    connect(&link, &DeviceLink::connectionChanged, this, &SeriesRun::deviceConnected);
    connect(&link, &DeviceLink::writeConfirmed, this, [this] {
        if (m_stage == Stage::Write)
            written();
    });
    connect(&link, &DeviceLink::comparisonRead, this, [this](const wire::ConfigBlock &block) {
        if (m_stage == Stage::ReadBack)
            readBack(block);
    });
    connect(&link, &DeviceLink::transferFailed, this, [this](Transfer transfer, const QString &text) {
        // The device's lines, in one cell of the table.
        const QString why = QString(text).replace(QChar(13), QStringLiteral(" – ")).simplified();
        // A failure counts only when its transfer kind matches the stage; any other is ignored.
        if (m_stage == Stage::Write && transfer == Transfer::Write) {
            m_writeTimeout.stop();
            fail(rs("series.rsschreibfehler").arg(why));
        } else if (m_stage == Stage::ReadBack && transfer == Transfer::Compare) {
            current().readBack = Check::Failed;
            fail(rs("series.rsrueckfehler").arg(why));
        }
    });
    // A write that times out is handled by m_writeTimeout instead; here only the read-back.
    connect(&link, &DeviceLink::transferTimedOut, this, [this](Transfer transfer) {
        if (m_stage == Stage::ReadBack && transfer == Transfer::Compare) {
            current().readBack = Check::Failed;
            fail(rs("series.rskeineantwort"));
        }
    });
}

SeriesRun::~SeriesRun() = default;

// Returns an empty string on success, otherwise the reason in the user's language; on failure
// nothing of a previous series is touched.
QString SeriesRun::start(const Setup &setup)
{
    if (running())
        return rs("series.rslaeuftschon");
    if (setup.folder.isEmpty())
        return rs("series.rskeinordner");
    if (!QFileInfo(setup.folder).isDir())
        return rs("series.rsordnerfehlt").arg(QDir::toNativeSeparators(setup.folder));
    // All state of a previous series is dropped here, including the names in m_files that
    // freeFileName avoids.
    m_setup = setup;
    m_rows.clear();
    m_serials.clear();
    m_files.clear();
    m_summaryPath.clear();
    m_summaryProblem.clear();
    // A device connected now has not been written by this series.
    m_unpluggedSince = true;
    setStage(Stage::Tag, {{"series.rsmessstelle"}});
    return {};
}

bool SeriesRun::enterTag(const QString &text)
{
    const QString tag = text.trimmed();
    // Refused outside Tag and for a tag that is empty after trimming.
    if (m_stage != Stage::Tag || tag.isEmpty())
        return false;
    DeviceRow row;
    row.tag = tag;
    // The row is appended at once, so current() refers to it from here until the device ends.
    row.loopCheck = m_setup.loopCheck ? Check::NotDone : Check::Skipped;
    m_rows.append(row);
    // The last written device is still plugged in: the user must first unplug it; deviceConnected
    // then waits for the next plug-in.
    if (!m_unpluggedSince) {
        setStage(Stage::Plug, {{"series.rsabziehen"}});
        return true;
    }
    setStage(Stage::Plug, {{"series.rsanstecken", {tag}}});
    // A device already connected since the last unplug is taken right away.
    if (m_link.isConnected())
        deviceArrived();
    return true;
}

void SeriesRun::deviceConnected(bool connected)
{
    if (!connected) {
        // Each running step fails its device; fail ends it and moves on to Tag or Finished before
        // m_unpluggedSince is set.
        switch (m_stage) {
        case Stage::Write:
            m_writeTimeout.stop();
            m_link.abandonTransfer();
            fail(rs("series.rsabgezogenschreiben"));
            break;
        case Stage::ReadBack:
            m_link.abandonTransfer();
            current().readBack = Check::Failed;
            fail(rs("series.rsabgezogenruecklesen"));
            break;
        case Stage::LoopCheck:
            current().loopCheck = Check::Failed;
            fail(rs("series.rsabgezogenschleife"));
            // The loop check is abandoned after the device is marked failed, so a result arriving
            // later finds no LoopCheck stage.
            if (m_hooks.abandonLoopCheck)
                m_hooks.abandonLoopCheck();
            break;
        case Stage::Plug:
            setStage(Stage::Plug, {{"series.rsanstecken", {current().tag}}});
            break;
        default:
            break;
        }
        // From now on the next connected device may be written.
        m_unpluggedSince = true;
        // The last device is out: what it ended with stays on view.
        if (m_stage == Stage::Tag && !m_instruction.isEmpty()) {
            QList<Said> said = m_instruction;
            said.last() = {"series.rsmessstelle"};
            setStage(Stage::Tag, said);
        }
        return;
    }
    // Asked after the handler: a device's events are handled while the
    // reader thread waits for them.
    if (m_stage == Stage::Plug && m_unpluggedSince)
        QMetaObject::invokeMethod(this, [this] {
            // Checked again because the stage or the connection may change before the queued call
            // runs.
            if (m_stage == Stage::Plug && m_unpluggedSince && m_link.isConnected())
                deviceArrived();
        }, Qt::QueuedConnection);
}

void SeriesRun::deviceArrived()
{
    const QString serial = m_link.knowledge().identity().serial;
    // Without a confirm hook every question counts as declined.
    const auto ask = [this](const QString &question, const QString &yes) {
        return m_hooks.confirm && m_hooks.confirm(question, yes);
    };
    // A device with no serial number or one already written in this series is written only after
    // the user agrees.
    if (serial.isEmpty()) {
        // Without a serial number one device looks like the next.
        if (!ask(rs("series.rsohneseriefrage").arg(current().tag), rs("series.rsschreiben"))) {
            setStage(Stage::Plug, {{"series.rsnichtgeschrieben"}});
            return;
        }
    } else if (m_serials.contains(serial)) {
        if (!ask(rs("series.rsschongeschrieben").arg(serial), rs("series.rsnochmalschreiben"))) {
            setStage(Stage::Plug, {{"series.rsanderesgeraet", {serial}}});
            return;
        }
    }
    // The question may have taken time: a device unplugged meanwhile is asked for again.
    if (!m_link.isConnected()) {
        setStage(Stage::Plug, {{"series.rsanstecken", {current().tag}}});
        return;
    }
    DeviceRow &row = current();
    row.serial = serial;
    m_device = m_link.knowledge().identity();
    // Each serial is listed once, even when the user agreed to write it again.
    if (!serial.isEmpty() && !m_serials.contains(serial))
        m_serials.append(serial);
    // The next tag waits for this device to be unplugged.
    m_unpluggedSince = false;
    const wire::Report command = wire::BuildConfigFrame(m_setup.config);
    // The checksum is taken from the configuration block inside the frame that is actually sent.
    row.checksum = wire::ConfigBlock::fromBytes(command.data() + wire::ConfigBlockOffset).crc();
    // The stage is set before writing, so a failure or confirmation from the write finds Write.
    setStage(Stage::Write, {{"series.rsschreibt", {row.tag}}});
    // A write that is not accepted is treated like an unplugged device.
    if (!m_link.write(command)) {
        fail(rs("series.rsabgezogenschreiben"));
        return;
    }
    m_writeTimeout.start();
}

void SeriesRun::written()
{
    m_writeTimeout.stop();
    setStage(Stage::ReadBack, {{"series.rsliestzurueck", {current().tag}}});
    // Only Started continues; the other two results end the device with a failed read-back.
    switch (m_link.readForComparison()) {
    case device::DeviceLink::CompareRead::Started:
        break;
    case device::DeviceLink::CompareRead::NoDevice:
        current().readBack = Check::Failed;
        fail(rs("series.rsabgezogenruecklesen"));
        break;
    case device::DeviceLink::CompareRead::Busy:
        current().readBack = Check::Failed;
        fail(rs("series.rsbeschaeftigt"));
        break;
    }
}

void SeriesRun::readBack(const wire::ConfigBlock &block)
{
    DeviceRow &row = current();
    const wire::BlockBytes sent = wire::configBlockFrom(m_setup.config).toBytes();
    // The block read back is compared byte by byte with the block built from the series'
    // configuration.
    if (const std::optional<int> at = firstDifference(sent, block.toBytes())) {
        row.readBack = Check::Failed;
        // Numbered as in the report: the block starts at byte 4.
        fail(rs("series.rsabweichung").arg(*at + int(wire::ConfigBlockOffset)));
        return;
    }
    row.readBack = Check::Passed;
    if (!m_setup.loopCheck) {
        recordDevice();
        return;
    }
    setStage(Stage::LoopCheck, {{"series.rsschleifentest", {row.tag}}});
    // A missing hook and a loop check that did not start both fail the step.
    if (!m_hooks.startLoopCheck || !m_hooks.startLoopCheck()) {
        row.loopCheck = Check::Failed;
        fail(rs("series.rsschleifenichtgestartet"));
    }
}

void SeriesRun::loopCheckEnded(loopcheck::Outcome outcome)
{
    // A result arriving after unplug or finish, when the device has already ended, is ignored.
    if (m_stage != Stage::LoopCheck)
        return;
    switch (outcome) {
    case loopcheck::Outcome::Passed:
        current().loopCheck = Check::Passed;
        recordDevice();
        break;
    case loopcheck::Outcome::Failed:
        current().loopCheck = Check::Failed;
        fail(rs("series.rsschleifenichtbestanden"));
        break;
    case loopcheck::Outcome::Incomplete:
        current().loopCheck = Check::Failed;
        fail(rs("series.rsschleifeunvollstaendig"));
        break;
    }
}

void SeriesRun::recordDevice()
{
    DeviceRow &row = current();
    // Set before the record is made, so the paper shows the device as done; a save failure turns
    // it back to Failed.
    row.result = Result::Done;
    QString path;
    QByteArray pdf;
    QString reason;
    if (!saveRecord(&path, &pdf, &reason)) {
        row.result = Result::Failed;
        row.reason = rs("series.rsberichtfehler").arg(reason);
        deviceEnded();
        return;
    }
    if (m_journal) {
        // Only a record that was saved enters the journal, with its path and the SHA-256 of the
        // PDF as hex.
        m_journal->recordCommissioning(m_device, row.tag, wire::configBlockFrom(m_setup.config), path,
                                       QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex());
    }
    deviceEnded();
}

bool SeriesRun::saveRecord(QString *path, QByteArray *pdf, QString *reason)
{
    DeviceRow &row = current();
    const QDir folder(m_setup.folder);
    // The name avoids files in the folder and every name this series has written, whatever case.
    const QString name = freeFileName(folder, recordFileName(row.tag, m_setup.date), m_files);
    *pdf = m_hooks.makeRecord ? m_hooks.makeRecord(row, m_device, reason) : QByteArray();
    // An empty PDF, from a missing hook or a hook that failed, ends without writing anything;
    // `reason` is whatever the hook left.
    if (pdf->isEmpty())
        return false;
    *path = folder.filePath(name);
    if (!writeFileSafely(*path, *pdf, reason))
        return false;
    // Taken names and the row's file are recorded only after the file was written.
    m_files.append(name);
    row.recordFile = name;
    return true;
}

void SeriesRun::fail(const QString &reason)
{
    DeviceRow &row = current();
    // Set before the record is made, so a failed device's paper shows the failure and its reason.
    row.result = Result::Failed;
    row.reason = reason;
    // The paper says what went wrong with this device, too.
    QString path;
    QByteArray pdf;
    QString problem;
    if (!saveRecord(&path, &pdf, &problem))
        row.reason += QStringLiteral("; ") + rs("series.rsberichtfehler").arg(problem);
    deviceEnded();
}

void SeriesRun::deviceEnded()
{
    const DeviceRow &row = current();
    const Said said = row.result == Result::Done ? Said{"series.rsgeraetok", {row.tag}}
                                                 : Said{"series.rsgeraetfehler", {row.tag, row.reason}};
    // With a count of 3 the third ended device finishes the series; a count of 0 goes on until
    // finish().
    if (m_setup.count > 0 && m_rows.size() >= m_setup.count) {
        m_instruction = {said};
        writeSummary();
        return;
    }
    // A device still connected must be unplugged first; otherwise the next measuring point is
    // asked for.
    setStage(Stage::Tag, {said, {m_link.isConnected() ? "series.rsabziehen" : "series.rsmessstelle"}});
}

bool SeriesRun::finish()
{
    // Returns false while a write or read-back is under way; the series then keeps running.
    switch (m_stage) {
    case Stage::Write:
    case Stage::ReadBack:
        return false;
    case Stage::LoopCheck:
        current().loopCheck = Check::Failed;
        // fail may itself finish the series when this was the last device, leaving the stage
        // Finished.
        fail(rs("series.rsbeendet"));
        if (m_hooks.abandonLoopCheck)
            m_hooks.abandonLoopCheck();
        break;
    case Stage::Plug:
        // The row was entered but no device came for it, so it stays out of the summary.
        m_rows.removeLast(); // no device came for it
        m_instruction.clear();
        break;
    case Stage::Idle:
    case Stage::Finished:
        return true;
    case Stage::Tag:
        m_instruction.clear(); // "connect the next one" no longer holds
        break;
    }
    // Prevents a second summary after fail already wrote one.
    if (m_stage != Stage::Finished)
        writeSummary();
    return true;
}

void SeriesRun::writeSummary()
{
    const QDir folder(m_setup.folder);
    // The CSV name also avoids the record files of this series.
    const QString path = folder.filePath(freeFileName(folder, summaryFileName(m_setup.date), m_files));
    QString reason;
    QList<Said> said = m_instruction;
    if (writeFileSafely(path, summaryCsv(m_rows), &reason)) {
        m_summaryPath = path;
        // A Said without a key is shown as its first argument verbatim: here the summary's path.
        said << Said{"series.rsseriebeendet", {QString::number(doneCount()), QString::number(failedCount())}}
             << Said{nullptr, {QDir::toNativeSeparators(path)}};
    } else {
        m_summaryProblem = rs("series.rsuebersichtfehler").arg(QDir::toNativeSeparators(path), reason);
        said << Said{"series.rsuebersichtfehler", {QDir::toNativeSeparators(path), reason}};
    }
    setStage(Stage::Finished, said);
    // Emitted after the stage is Finished, so receivers see the final state.
    emit finished();
}

void SeriesRun::setStage(Stage stage, const QList<Said> &instruction)
{
    m_stage = stage;
    m_instruction = instruction;
    emit changed();
}

QString SeriesRun::instruction() const
{
    QStringList lines;
    for (const Said &said : m_instruction) {
        // A null key marks a line given verbatim rather than a message.
        if (!said.key) {
            lines << said.args.value(0);
            continue;
        }
        QString text = rs(said.key);
        // At most two arguments are used.
        switch (said.args.size()) {
        case 0: break;
        case 1: text = text.arg(said.args[0]); break;
        default: text = text.arg(said.args[0], said.args[1]); break;
        }
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

QString SeriesRun::progressText() const
{
    if (m_rows.isEmpty())
        return {};
    if (m_setup.count > 0)
        return rs("series.rsvon").arg(m_rows.size()).arg(m_setup.count);
    return rs("series.rsgeraetnr").arg(m_rows.size());
}

int SeriesRun::doneCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const DeviceRow &r) { return r.result == Result::Done; }));
}

int SeriesRun::failedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const DeviceRow &r) { return r.result == Result::Failed; }));
}

} // namespace tavix::series
