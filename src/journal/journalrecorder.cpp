/*
 * Builds journal entries from what happened in the program and hands them to one Journal, which is
 * created and opened from its file on first use. When an append leaves entries waiting, a
 * repeating timer retries them until none are left. Listeners hear of every append, and of retries
 * that wrote something, through entriesChanged, and of failures through problem. The recorder also
 * remembers this session's last technician and the loop check of the current connection, for
 * devices that report no serial number.
 */
#include "journal/journalrecorder.h"

#include "compare/configfields.h"
#include "loopcheck/loopcheck.h"

#include <QDir>

namespace tavix::journal {

namespace {

// One change per field that compare::changedFields reports, with each side's text as
// compare::fieldText gives it.
QList<Change> changesOf(const wire::ConfigBlock &before, const wire::ConfigBlock &after)
{
    QList<Change> changes;
    for (compare::Field f : compare::changedFields(before, after))
        changes.append({compare::fieldKey(f), compare::fieldText(f, before), compare::fieldText(f, after)});
    return changes;
}

// Every field of compare::AllFields except Other.
QList<Setting> settingsOf(const wire::ConfigBlock &block)
{
    QList<Setting> settings;
    for (compare::Field f : compare::AllFields) {
        // The remaining values say nothing a technician set.
        if (f != compare::Field::Other)
            settings.append({compare::fieldKey(f), compare::fieldText(f, block)});
    }
    return settings;
}

} // namespace

// The timer is only configured here; append starts it. Each tick retries the waiting entries and
// stops the timer once none wait. The view is notified only when something was written.
JournalRecorder::JournalRecorder(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        const AppendResult result = journal().retryPending();
        if (journal().pendingCount() == 0)
            m_retry.stop();
        if (result.written)
            emit entriesChanged();
    });
}

JournalRecorder::~JournalRecorder() = default;

// The first call creates the journal and reads its file, so later calls reuse the same object.
Journal &JournalRecorder::journal()
{
    if (!m_journal) {
        m_journal = std::make_unique<Journal>(m_path);
        m_journal->open();
    }
    return *m_journal;
}

// Fields common to every entry; time is now, in local time. The chain fields stay unset for the
// journal to fill in.
JournalEntry JournalRecorder::entry(const device::DeviceIdentity &device, Action action) const
{
    JournalEntry e;
    e.time = QDateTime::currentDateTime();
    e.user = currentUserName();
    e.computer = computerName();
    e.action = action;
    e.manufacturer = device.manufacturer;
    e.product = device.product;
    e.serial = device.serial;
    return e;
}

// entriesChanged is emitted even when the write failed, since a waiting entry is shown too. A
// problem is signalled only when the result carries a message.
void JournalRecorder::append(JournalEntry e)
{
    const AppendResult result = journal().append(std::move(e));
    if (journal().pendingCount() > 0 && !m_retry.isActive())
        m_retry.start();
    emit entriesChanged();
    if (const QString message = result.message(); !message.isEmpty())
        emit problem(message);
}

void JournalRecorder::recordWrite(const device::DeviceIdentity &device, const wire::ConfigBlock &written,
                                  const std::optional<wire::ConfigBlock> &before, std::optional<quint16> reportedBefore)
{
    JournalEntry e = entry(device, Action::Write);
    // Old -> new only when the device's previous configuration is known;
    // else the whole configuration written, and whatever checksum the
    // device last reported.
    if (before) {
        e.checksumBefore = before->crc();
        e.changes = changesOf(*before, written);
    } else {
        e.checksumBefore = reportedBefore;
        e.configuration = settingsOf(written);
    }
    e.checksumAfter = written.crc();
    append(std::move(e));
}

// The checksum before is the screen's, not the device's. The whole configuration read is stored,
// without a list of changes.
void JournalRecorder::recordRead(const device::DeviceIdentity &device, const wire::ConfigBlock &screenBefore,
                                 const wire::ConfigBlock &read)
{
    JournalEntry e = entry(device, Action::Read);
    e.checksumBefore = screenBefore.crc();
    e.checksumAfter = read.crc();
    e.configuration = settingsOf(read);
    append(std::move(e));
}

// The hash arrives as hex bytes and is stored as text; the path is stored with native separators.
void JournalRecorder::recordFile(const device::DeviceIdentity &device, Action action, const QString &path,
                                 const QByteArray &sha256, const std::optional<wire::ConfigBlock> &screenBefore,
                                 const wire::ConfigBlock &shown)
{
    JournalEntry e = entry(device, action);
    e.path = QDir::toNativeSeparators(path);
    e.sha256 = QString::fromLatin1(sha256);
    if (screenBefore) {
        e.checksumBefore = screenBefore->crc();
        e.changes = changesOf(*screenBefore, shown);
    } else {
        e.configuration = settingsOf(shown);
    }
    e.checksumAfter = shown.crc();
    append(std::move(e));
}

// No checksum before is set, so the line holds null for it.
void JournalRecorder::recordCommissioning(const device::DeviceIdentity &device, const QString &tag,
                                          const wire::ConfigBlock &written, const QString &recordPath,
                                          const QByteArray &recordSha256)
{
    JournalEntry e = entry(device, Action::Commission);
    e.tag = tag;
    e.path = QDir::toNativeSeparators(recordPath);
    e.sha256 = QString::fromLatin1(recordSha256);
    e.checksumAfter = written.crc();
    append(std::move(e));
}

// The record's own time replaces now, and both checksums are the same because a check does not
// change the configuration. The copy kept for this connection is taken before append, so its chain
// fields stay unset.
void JournalRecorder::recordLoopCheck(const loopcheck::LoopCheck &check, const loopcheck::Record &record,
                                      const device::DeviceIdentity &connected)
{
    m_lastTechnician = record.technician;
    JournalEntry e = entry(record.device, Action::LoopCheck);
    e.time = record.time;
    e.checksumBefore = record.configChecksum;
    e.checksumAfter = record.configChecksum;
    e.loopCheck = loopcheck::recordJson(check, record);
    if (record.device == connected)
        m_connectionLoopCheck = e;
    append(std::move(e));
}

void JournalRecorder::deviceChanged()
{
    m_connectionLoopCheck.reset();
}

// An empty identity never matches anything.
std::optional<JournalEntry> JournalRecorder::latestLoopCheck(const device::DeviceIdentity &device)
{
    if (device.isEmpty())
        return std::nullopt;
    // Another device of the same type has the same strings: without a serial
    // number only a check of this connection is surely this device's.
    if (!device.hasSerial())
        return m_connectionLoopCheck;
    // Scanning from the end makes the newest matching check win.
    const QList<JournalRecord> records = journal().entries();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (it->entry.action == Action::LoopCheck && it->entry.device().isSameDevice(device))
            return it->entry;
    }
    return std::nullopt;
}

// This session's name comes first. Otherwise the technician field of the newest loop-check entry
// is used; if that entry lacks one, an empty string is returned without looking further back.
QString JournalRecorder::lastTechnician()
{
    if (!m_lastTechnician.isEmpty())
        return m_lastTechnician;
    // The last check of an earlier session.
    const QList<JournalRecord> records = journal().entries();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (it->entry.action == Action::LoopCheck)
            return it->entry.loopCheck.value(QStringLiteral("technician")).toString();
    }
    return QString();
}

} // namespace tavix::journal
