#pragma once

// The change journal as the program keeps it: the one owner of the journal
// file, the entries that wait for a write that failed (tried again every 30
// seconds and with every new entry), how each entry is composed from what
// happened, and what the program asks of the journal: the latest loop check
// of a device and the technician who signed the last one. The journal file
// is read when it is first needed, not at start. Plain module: QtCore only.

#include "device/deviceidentity.h"
#include "device/wireformat.h"
#include "journal/journal.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace tavix::loopcheck { class LoopCheck; struct Record; }

namespace tavix::journal {

class JournalRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryMs = 30000;

    explicit JournalRecorder(QString path, QObject *parent = nullptr);
    ~JournalRecorder() override;

    // The journal, read from its file on first use.
    Journal &journal();
    QString path() const { return m_path; }

    // The device took `written`; before it held `before` as far as known, else
    // its measurement reported `reportedBefore`.
    void recordWrite(const device::DeviceIdentity &device, const wire::ConfigBlock &written,
                     const std::optional<wire::ConfigBlock> &before, std::optional<quint16> reportedBefore);
    // The device's configuration went onto the screen, which showed `screenBefore`.
    void recordRead(const device::DeviceIdentity &device, const wire::ConfigBlock &screenBefore,
                    const wire::ConfigBlock &read);
    // A configuration file was opened (the screen showed `screenBefore` and
    // now shows `shown`) or saved (the screen's `shown`).
    void recordFile(const device::DeviceIdentity &device, Action action, const QString &path, const QByteArray &sha256,
                    const std::optional<wire::ConfigBlock> &screenBefore, const wire::ConfigBlock &shown);
    // A loop check ended; `connected` is the device connected now.
    void recordLoopCheck(const loopcheck::LoopCheck &check, const loopcheck::Record &record,
                         const device::DeviceIdentity &connected);

    // A device of a series was commissioned: it took `written` for the
    // measuring point `tag`, and its record was saved at `recordPath`.
    void recordCommissioning(const device::DeviceIdentity &device, const QString &tag, const wire::ConfigBlock &written,
                             const QString &recordPath, const QByteArray &recordSha256);

    // A new connection: a check of the one before no longer counts for a
    // device that cannot be told apart.
    void deviceChanged();
    // The latest check of the connected device: one with its serial number,
    // of this or an earlier session; for a device without one, only a check
    // of this connection.
    std::optional<JournalEntry> latestLoopCheck(const device::DeviceIdentity &device);
    // The name the last check was signed with, also of an earlier session.
    QString lastTechnician();

signals:
    // An entry was added or written late: the journal window shows it.
    void entriesChanged();
    // What went wrong with an entry, in the user's language.
    void problem(const QString &message);

private:
    JournalEntry entry(const device::DeviceIdentity &device, Action action) const;
    void append(JournalEntry entry);

    QString m_path;
    std::unique_ptr<Journal> m_journal;
    QTimer m_retry;
    QString m_lastTechnician;
    std::optional<JournalEntry> m_connectionLoopCheck;
};

} // namespace tavix::journal
