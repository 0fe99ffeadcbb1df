#pragma once

// One configuration into many transmitters, one after the other. For each
// device: its measuring point's name (tag), then a device the series has not
// written yet (told by its USB serial number; a device without one is
// written only after a confirmation, every time), the write, the read-back
// compared byte for byte, the loop check when the series has one, the
// record as PDF in the folder and the journal entry. A failed step ends
// that device with its reason and the series goes on with the next; an
// unplug during a step is such a failure. The window shows the run and hands
// it the technician's input; it decides nothing. Plain module: QtCore only.

#include "app/deviceconfig.h"
#include "device/deviceidentity.h"
#include "loopcheck/loopcheck.h"
#include "series/seriesfiles.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace tavix::device { class DeviceLink; }
namespace tavix::journal { class JournalRecorder; }
namespace tavix::wire { struct ConfigBlock; }

namespace tavix::series {

class SeriesRun : public QObject
{
    Q_OBJECT

public:
    // The write waits this long for its answer, as the progress dialog does.
    static constexpr int WriteTimeoutMs = 3100;

    enum class Stage {
        Idle,      // not started
        Tag,       // waiting for the next measuring point's name
        Plug,      // waiting for a device not written in this series
        Write,     // the write sent, its answer awaited
        ReadBack,  // the read-back sent, its answer awaited
        LoopCheck, // the loop check runs in its window
        Finished   // the summary is written
    };

    struct Setup
    {
        DeviceConfig config; // what every device gets
        QString configFile;  // the .qob it came from; empty: the screen's
        QByteArray configFileSha256;
        QString folder;      // records and summary
        bool loopCheck = false;
        QString technician;
        int count = 0;       // devices planned; 0: as many as come
        QDate date = QDate::currentDate(); // in the file names
    };

    struct Hooks
    {
        // A question answered with `yes` or "Abbrechen".
        std::function<bool(const QString &question, const QString &yes)> confirm;
        // Starts the loop check of the device connected; false when it cannot.
        // The run waits for loopCheckEnded.
        std::function<bool()> startLoopCheck;
        // The device went away during the check: it ends, releasing the outputs.
        std::function<void()> abandonLoopCheck;
        // The record of a device as PDF; empty, with the reason, when it
        // cannot be made.
        std::function<QByteArray(const DeviceRow &row, const device::DeviceIdentity &device, QString *reason)> makeRecord;
    };

    // `journal` may be null: no entries then.
    SeriesRun(device::DeviceLink &link, journal::JournalRecorder *journal, Hooks hooks, QObject *parent = nullptr);
    ~SeriesRun() override;

    // Begins a series; the problem, in the user's language, when it cannot
    // (no folder, a folder that is not there).
    QString start(const Setup &setup);
    // The measuring point of the next device (a scanner's text, an Enter).
    // False when the run does not wait for one or the name is empty.
    bool enterTag(const QString &tag);
    // The loop check ended.
    void loopCheckEnded(loopcheck::Outcome outcome);
    // Ends the series and writes the summary; false while a write or a
    // read-back waits for its answer. A device still waited for is dropped.
    bool finish();

    Stage stage() const { return m_stage; }
    bool running() const { return m_stage != Stage::Idle && m_stage != Stage::Finished; }
    const Setup &setup() const { return m_setup; }
    const QList<DeviceRow> &rows() const { return m_rows; }
    // What the technician does next, in the user's language (composed when
    // asked, so a language switch shows it in the new one).
    QString instruction() const;
    // "7 von 20"; "Gerät 7" without a count; empty before the first device.
    QString progressText() const;
    int doneCount() const;
    int failedCount() const;
    // The summary's path once written; the problem when it could not be.
    QString summaryPath() const { return m_summaryPath; }
    QString summaryProblem() const { return m_summaryProblem; }
    QString folder() const { return m_setup.folder; }

signals:
    // Something shown changed: the stage, a row, the instruction.
    void changed();
    // The series ended; its summary is written (or summaryProblem says why not).
    void finished();

private:
    // A message of the catalogue and its arguments; no key: the argument as it stands.
    struct Said
    {
        const char *key = nullptr;
        QStringList args;
    };
    void deviceConnected(bool connected);
    void deviceArrived();
    void written();
    void readBack(const wire::ConfigBlock &block);
    void recordDevice();
    void fail(const QString &reason);
    // The record of the current device as it stands, in the folder.
    bool saveRecord(QString *path, QByteArray *pdf, QString *reason);
    void deviceEnded();
    void setStage(Stage stage, const QList<Said> &instruction);
    void writeSummary();
    DeviceRow &current() { return m_rows.last(); }

    device::DeviceLink &m_link;
    journal::JournalRecorder *m_journal;
    Hooks m_hooks;
    Setup m_setup;
    Stage m_stage = Stage::Idle;
    QList<Said> m_instruction;
    QList<DeviceRow> m_rows;
    device::DeviceIdentity m_device; // the current device, as it was when written
    QStringList m_serials;      // written in this series
    QStringList m_files;        // records written in this series
    bool m_unpluggedSince = true; // no device of the series is still connected
    QTimer m_writeTimeout;
    QString m_summaryPath;
    QString m_summaryProblem;
};

} // namespace tavix::series
