#pragma once

// The main window. It holds the program state and the handlers of its
// controls; each subsystem's handlers are defined in that subsystem's folder
// (app/, device/, live/, tools/), the algorithms in plain modules beside them.

#include "app/appwindows.h"
#include "app/deviceconfig.h"
#include "device/wireformat.h"
#include "device/transfersession.h"
#include "live/trendrecorder.h"
#include "report/devicestanding.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMainWindow>
#include <QPalette>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QByteArray;
class QVariant;

namespace Ui { class TForm1; }
namespace tavix::device { class TEasyHID; }
namespace tavix::live { struct ScaleInputs; }
namespace tavix::report { struct ReportControls; }
namespace tavix::compare { enum class Field; }
namespace tavix::journal { class Journal; struct JournalEntry; enum class Action; }
class TfrReport;
class CompareWindow;
class JournalWindow;
class LoopCheckWindow;

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(const tavix::AppEnvironment &environment, QWidget *parent = nullptr);
    ~TForm1() override;

    // The secondary windows exist only after this window; until they are
    // attached, code that would touch them skips it.
    void attachWindows(TForm2 *form2, TForm3 *form3, TForm4 *form4, TForm5 *form5);

    // The protocol log keeps this many newest lines (a day of live polling
    // would otherwise fill the memory).
    static constexpr int ProtocolLogMaxLines = 50000;

    // State (read by the dialogs and the tests).
    int serviceLevel() const { return ServiceLevel; }
    // The level the registry gave at start; fuzz targets try the others.
    void setServiceLevel(int level) { ServiceLevel = level; }
    int languageIndex() const { return LanguageIndex; }
    bool livePolling() const { return LivePolling; }
    // LivePolling := on, then ApplyLivePolling.
    void setLivePolling(bool on);
    QString currentFileName() const { return CurrentFileName; }
    QString lastReportText() const { return LastReportText; }
    double liveTemperature() const { return LiveTemperature; }
    double liveConductivity() const { return LiveConductivity; }

    tavix::device::TEasyHID *easyHID() const { return EasyHID1; }
    // The refresh a second after the start, and the polling timer.
    const QTimer &startRefreshTimer() const { return StartTimer; }
    const QTimer &pollingTimer() const { return GetTimer; }
    // Tests poll faster than once a second.
    void setPollingInterval(int milliseconds) { GetTimer.setInterval(milliseconds); }

    // Configuration model.
    tavix::DeviceConfig deviceConfig() const;
    const tavix::RangeDerived &derived() const { return m_derived; }
    void ApplyRange();
    void ApplyLivePolling();
    void StopLivePolling();

    // Settings pages: confirms the numeric edit that has the focus, as Enter
    // does: the typed text is clamped into the limits and the change handlers
    // run. Commands that read the settings call it first ("Schreiben",
    // "Speichern", "Speichern unter", "Drucken", closing), so a value typed
    // without Enter, followed by a shortcut, is the value they read. Does
    // nothing when no numeric edit of this window has the focus.
    void confirmPendingEdit();

    // Common refresh and its parts.
    void UpdatePanel(const QString &callerName);
    void UpdateScaleLabels();
    void DrawScalePanels();

    // Protocol log on the "USB" page.
    void appendProtocolLine(const QString &line);
    void appendHexDump(const QByteArray &bytes);
    QStringList protocolLines() const;

    // The configuration-write command of the settings shown, with its lines
    // in the protocol log.
    tavix::wire::Report BuildConfigFrame();

    // Device link: the configuration transfer waiting for its answer, and
    // the meaning of every report the device sends.
    tavix::device::TransferSession &transferSession() { return m_transfer; }

    // Shows an accepted measurement on the "Live" page.
    void ShowLiveSample(const tavix::wire::LiveSample &sample);

    // Live page: the pointers of the last accepted measurement on both scale
    // panels, and what the panels' pictures are computed from.
    void DrawLivePointers();
    tavix::live::ScaleInputs scaleInputs() const;
    // LastRecv: the time of the last measurement frame.
    void SetLastRecv();

    // The window's client area (below the menu bar) as the form gives it;
    // with the menu bar above it, the scale panels come out at about their
    // design size of 589 x 187.
    static constexpr QSize ClientSize{597, 722};
    QSize clientAreaSize() const;

    // Status bar panels 0..3.
    QLabel *statusPanel(int index) const;

    Ui::TForm1 *form() const { return ui.get(); }

    // Language (src/i18n): each entry of Sprachwahl holds the index of its
    // flag in the picture list under this role.
    static constexpr int LanguagePictureRole = Qt::UserRole;

public slots:
    // Application shell.
    void StartTimerTimer();
    void Beenden1Click();
    void BtnLogClick();
    void BtnRechnerClick();

    // Settings pages.
    void CB_MessbereichChange();
    void CB_MessbereichClick();
    void CB_MessbereichExit();
    void RB_ZK_1Change();
    void RB_ZK_01Change();
    void RB_ZK_001Change();
    void FSE_ZKChange();
    void RB_TK_NATChange();
    void RB_TK_LINChange();
    void RB_RT_20Change();
    void RB_RT_25Change();
    void FloatSpinEdit_r_minChange();
    void FloatSpinEdit_r_maxChange();
    void FloatSpinEdit_g_minChange();
    void FloatSpinEdit_g_maxChange();
    void CB_analog1_quelleChange();
    void CB_analog1_quelleClick();
    void CB_Analog1OutChange();
    void CB_Analog1OutClick();
    void CB_analog2_quelleChange();
    void CB_analog2_quelleClick();
    void CB_Analog2OutChange();
    void CB_Analog2OutClick();
    void PageControl1Exit();

    // Language.
    void SprachwahlChange();

    // Diagnostic log.
    void BtnClearClick();

    // Device link.
    void EasyHID1ShowStatus(const QString &Status);
    void EasyHID1ConnectionEvent(bool Connectstate);
    void EasyHID1RecvData(const quint8 *Data, qint64 Length);
    void BtnLesenClick();
    void BtnSchreibenClick();
    void BT0mAClick();
    void BT4mAClick();
    void BT10mAClick();
    void BT20mAClick();
    void BTmAMesswertClick();
    void BtnGetVersionClick();

    // Live page.
    void SB_AutogetClick();
    void GetTimerTimer();
    void GetButtonClick();
    void Panel_LFPaint();
    void Panel_TemperaturPaint();

    // Questions and messages to the user: the standard dialogs, unless a
    // test or a fuzz target answers instead.
public:
    struct FileQuestion
    {
        enum class Kind { Open, Save };
        Kind kind = Kind::Open;
        QString caption;
        QString suggestion; // path or folder the dialog starts with
        QString filter;     // e.g. "Konfigurationsdatei (*.qob)"
    };
    struct Prompts
    {
        // A path, or empty when the user cancelled. Saving never asks about
        // replacing a file: a configuration file is updated in place, and a
        // recording asks with askOverwrite once ".csv" is added.
        std::function<QString(const FileQuestion &question)> askFilePath = {};
        // Asked before a recording replaces an existing file: replace it?
        std::function<bool(const QString &path)> askOverwrite = {};
        std::function<void(const QString &text)> showFileMessage = {};
    };
    // Replaces the prompts given, keeps the others.
    void setPrompts(const Prompts &answers);
    const Prompts &prompts() const { return m_prompts; }
private:
    void setupPrompts();
    Prompts m_prompts;

    // Configuration files.
public:
    void SaveAs(const QString &path);
public slots:
    void Speichern1Click();
    void Speichernunter1Click();
    void ffnen1Click();
private:
    void wireConfigFileControls();
    // What "Öffnen" and "Speichern unter" ask: the configuration files.
    FileQuestion configFileQuestion(FileQuestion::Kind kind) const;
    void applyStoredConfiguration(const tavix::DeviceConfig &config);

    // Configuration report (src/report).
public:
    TfrReport *reportComponent() const { return frReport1; }
    // The template of the selected language (fallback led_de.lrf); writes
    // the "SP:" line to the protocol log.
    QString reportTemplatePath();
    // The report component's OnGetValue: the text of a report variable.
    void frReport1GetValue(const QString &ParName, QVariant &ParValue);
    tavix::report::ReportControls reportControls() const;
public slots:
    void BtnDruckenClick();
    void BtnReportEditClick();
private:
    void wireReportControls();

    // Trend and recording (src/live): every accepted measurement goes to the
    // trend of the "Verlauf" page and, while a recording runs, to its CSV
    // file; a rejected answer, polling switched off and unplugging leave a
    // gap in the trend.
public:
    const tavix::live::TrendBuffer &trend() const { return m_trendRecorder.trend(); }
    bool isRecording() const { return m_trendRecorder.isRecording(); }
    QString recordingPath() const { return m_trendRecorder.recordingPath(); }
    // Starts recording to the file (".csv" added when missing); asks before
    // replacing an existing file. False when nothing is recorded.
    bool StartRecording(const QString &chosenPath);
    void StopRecording();
    // The time a measurement is taken at: now, unless a test or a render
    // says otherwise.
    void setSampleClock(tavix::live::TrendRecorder::Clock clock) { m_trendRecorder.setClock(std::move(clock)); }
public slots:
    // A click, or assistive technology's "Toggle", checked or unchecked "Aufzeichnen".
    void BtnAufzeichnenChange(bool checked);
private:
    void wireTrendControls();
    void noteAcceptedSample(const tavix::wire::MeasurementAnswer &answer);
    void noteTrendGap(tavix::live::TrendGap reason);
    void showRecordingState();
    QString askRecordingPath();
    tavix::live::TrendRecorder m_trendRecorder;

    // Comparison of screen, device and file (src/compare).
public:
    CompareWindow *compareWindow() const { return m_compare; }
    // Opens "Vergleichen"; readDevice also reads the device's configuration.
    void showComparison(bool readDevice);
    // The device's configuration as far as this program knows it: read,
    // written, or read for the comparison since the device was connected,
    // and not contradicted by a measurement since.
    const std::optional<tavix::wire::ConfigBlock> &knownDeviceBlock() const { return m_deviceBlock; }
public slots:
    void Vergleichen1Click();
private:
    void wireCompareControls();
    QString startCompareRead();
    void takeOverField(tavix::compare::Field field, const tavix::wire::ConfigBlock &source);
    // What the device holds, or that it is not known any more and why.
    void noteDeviceBlock(const std::optional<tavix::wire::ConfigBlock> &block, const QString &whyUnknown = QString());
    CompareWindow *m_compare = nullptr;
    std::optional<tavix::wire::ConfigBlock> m_deviceBlock;
    std::optional<tavix::wire::ConfigBlock> m_sentBlock; // the write waiting for its answer

    // The loop check of the analog outputs (src/loopcheck).
public:
    LoopCheckWindow *loopCheckWindow() const { return m_loopCheck; }
    // The latest check of the connected device in the journal: its record;
    // empty when there is none.
    QJsonObject latestLoopCheck() const;
public slots:
    void BtnSchleifentestClick();
private:
    void wireLoopCheckControls();
    LoopCheckWindow *m_loopCheck = nullptr;
    QLabel *m_forcedPanel = nullptr;
    bool m_pollingBeforeLoopCheck = false;
    QString m_lastTechnician;

    // The change journal (src/journal): a write, a read, opening and saving a
    // configuration file each append an entry.
public:
    tavix::journal::Journal &journal() { return *m_journal; }
    JournalWindow *journalWindow() const { return m_journalWindow; }
public slots:
    void Journal1Click();
private:
    void wireJournalControls();
    tavix::journal::JournalEntry journalEntry(tavix::journal::Action action) const;
    void appendToJournal(tavix::journal::JournalEntry entry);
    // The entries: what the device held and now holds; what the screen
    // showed before a read or an opened file and shows now; a saved file.
    void journalWrite(const tavix::wire::ConfigBlock &written);
    void journalRead(const tavix::wire::ConfigBlock &screenBefore, const tavix::wire::ConfigBlock &read);
    void journalFile(tavix::journal::Action action, const QString &path, const QByteArray &sha256,
                     const std::optional<tavix::wire::ConfigBlock> &screenBefore);
    std::unique_ptr<tavix::journal::Journal> m_journal;
    JournalWindow *m_journalWindow = nullptr;
    QTimer m_journalRetry;
    // The device's configuration checksum as its last measurement reported it.
    std::optional<quint16> m_reportedDeviceCrc;

    // The report's commissioning record (src/report): where the screen's
    // configuration stands with the device, and the current file as the
    // screen took it or gave it.
public:
    std::optional<tavix::journal::JournalEntry> latestLoopCheckEntry() const;
private:
    void noteCurrentFile(const QByteArray &sha256);
    tavix::report::DeviceStanding m_deviceStanding;
    QString m_currentFileSha256;
    quint16 m_currentFileCrc = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override; // language switch (src/i18n)
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void setupStatusBar();
    void wireApplicationControls();
    void wireSettingsControls();
    void wireLogControls();
    void wireDeviceControls();
    void reportUsbServiceFault();
    void wireLiveControls();
    void applyServiceLevel();
    void FillLanguageList();
    void sendCommand(const tavix::wire::Report &command);
    void sendOutputTest(quint8 tenthsOfMilliAmp);
    void showProgress(const QString &title);
    void applyReadConfiguration(const tavix::wire::ConfigBlock &block);
    void showMismatch();
    void showAcceptedSample(const tavix::wire::MeasurementAnswer &answer);
    tavix::CellConstantChoice selectedCellConstant() const;

    std::unique_ptr<Ui::TForm1> ui;
    tavix::AppEnvironment m_environment;

    // State of the window, named as the program has always named it.
    int ServiceLevel = 0;
    int LanguageIndex = 0;
    bool LivePolling = false;
    QString CurrentFileName;
    QString LastReportText;
    double LiveTemperature = 0;
    double LiveConductivity = 0;
    tavix::device::TEasyHID *EasyHID1 = nullptr;
    QTimer StartTimer;
    QTimer GetTimer;
    TfrReport *frReport1 = nullptr;
    tavix::device::TransferSession m_transfer;

    tavix::RangeDerived m_derived;
    QLabel *m_statusPanels[4] = {};
    QPalette m_defaultButtonPalette;
    QMetaObject::Connection m_focusConnection;
    TForm2 *Form2 = nullptr;
    TForm3 *Form3 = nullptr;
    TForm4 *Form4 = nullptr;
    TForm5 *Form5 = nullptr;

    // Language (src/i18n): the catalogues listed in Sprachwahl, in its order.
    QStringList m_languageCatalogues;
};
