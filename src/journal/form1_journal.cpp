// The main window's side of the change journal: the entries of a write, a
// read, and of opening and saving a configuration file, and the window
// "Journal". The journal never holds the work up: an entry that cannot be
// written waits in memory, and the user is told.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/settingspages.h"
#include "app/windowplacement.h"
#include "compare/configfields.h"
#include "device/devicelink.h"
#include "i18n/messages.h"
#include "journal/journal.h"
#include "journal/journalwindow.h"

#include <QDebug>
#include <QDir>

namespace compare = tavix::compare;
namespace journal = tavix::journal;
namespace wire = tavix::wire;

namespace {

// Entries that wait are tried again this often, and with every new entry.
constexpr int RetryMs = 30000;

QList<journal::Change> changesOf(const wire::ConfigBlock &before, const wire::ConfigBlock &after)
{
    QList<journal::Change> changes;
    for (compare::Field f : compare::changedFields(before, after))
        changes.append({compare::fieldKey(f), compare::fieldText(f, before), compare::fieldText(f, after)});
    return changes;
}

QList<journal::Setting> settingsOf(const wire::ConfigBlock &block)
{
    QList<journal::Setting> settings;
    for (compare::Field f : compare::AllFields) {
        // The remaining values say nothing a technician set.
        if (f != compare::Field::Other)
            settings.append({compare::fieldKey(f), compare::fieldText(f, block)});
    }
    return settings;
}

} // namespace

QString TForm1::resolveJournalPath()
{
    const bool usersFolder = m_environment.journalPath.isEmpty();
    const journal::Relocation relocation =
        journal::relocateJournal(usersFolder ? journal::formerJournalPath() : m_environment.formerJournalPath,
                                 usersFolder ? journal::defaultJournalPath() : m_environment.journalPath);
    if (const QString text = relocation.text(); !text.isEmpty()) {
        appendProtocolLine(text);
        qInfo().noquote() << text;
    }
    return relocation.path;
}

void TForm1::wireJournalControls()
{
    m_journal = std::make_unique<journal::Journal>(m_journalPath);
    m_journal->open();
    m_journalWindow = new JournalWindow(m_journal.get(), this);
    m_journalWindow->setObjectName(QStringLiteral("JournalWindow"));
    connect(ui->Journal1, &QAction::triggered, this, &TForm1::Journal1Click);

    m_journalRetry.setInterval(RetryMs);
    connect(&m_journalRetry, &QTimer::timeout, this, [this] {
        const journal::AppendResult result = m_journal->retryPending();
        if (m_journal->pendingCount() == 0)
            m_journalRetry.stop();
        if (result.written && m_journalWindow->isVisible())
            m_journalWindow->refresh();
    });
}

void TForm1::Journal1Click()
{
    m_journalWindow->refresh();
    tavix::showOver(m_journalWindow, this);
}

journal::JournalEntry TForm1::journalEntry(journal::Action action) const
{
    journal::JournalEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.user = journal::currentUserName();
    entry.computer = journal::computerName();
    entry.action = action;
    const tavix::device::DeviceIdentity &device = m_link->knowledge().identity();
    entry.manufacturer = device.manufacturer;
    entry.product = device.product;
    entry.serial = device.serial;
    return entry;
}

void TForm1::appendToJournal(journal::JournalEntry entry)
{
    const journal::AppendResult result = m_journal->append(std::move(entry));
    if (m_journal->pendingCount() > 0 && !m_journalRetry.isActive())
        m_journalRetry.start();
    if (m_journalWindow->isVisible())
        m_journalWindow->refresh();
    const QString message = result.message();
    if (message.isEmpty())
        return;
    // Told at once, but after the handler: a device answer's handler runs
    // while the reader thread waits for it.
    QMetaObject::invokeMethod(this, [this, message] { m_prompts.showFileMessage(message); }, Qt::QueuedConnection);
}

void TForm1::journalWrite(const wire::ConfigBlock &written, const std::optional<wire::ConfigBlock> &before,
                          std::optional<quint16> reportedBefore)
{
    journal::JournalEntry entry = journalEntry(journal::Action::Write);
    // Old -> new only when the device's previous configuration is known;
    // else the whole configuration written, and whatever checksum the
    // device last reported.
    if (before) {
        entry.checksumBefore = before->crc();
        entry.changes = changesOf(*before, written);
    } else {
        entry.checksumBefore = reportedBefore;
        entry.configuration = settingsOf(written);
    }
    entry.checksumAfter = written.crc();
    appendToJournal(std::move(entry));
}

void TForm1::journalRead(const wire::ConfigBlock &screenBefore, const wire::ConfigBlock &read)
{
    journal::JournalEntry entry = journalEntry(journal::Action::Read);
    entry.checksumBefore = screenBefore.crc();
    entry.checksumAfter = read.crc();
    entry.configuration = settingsOf(read);
    appendToJournal(std::move(entry));
}

void TForm1::journalFile(journal::Action action, const QString &path, const QByteArray &sha256,
                         const std::optional<wire::ConfigBlock> &screenBefore)
{
    journal::JournalEntry entry = journalEntry(action);
    entry.path = QDir::toNativeSeparators(path);
    entry.sha256 = QString::fromLatin1(sha256);
    const wire::ConfigBlock shown = m_settings->block();
    if (screenBefore) {
        entry.checksumBefore = screenBefore->crc();
        entry.changes = changesOf(*screenBefore, shown);
    } else {
        entry.configuration = settingsOf(shown);
    }
    entry.checksumAfter = shown.crc();
    appendToJournal(std::move(entry));
}
