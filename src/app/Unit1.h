#pragma once

// The main window: its form, the handlers of its controls under the names
// they have always had, each a short delegation, the status bar, the prompts
// and the state the program has always kept here (LivePolling, GetTimer,
// ServiceLevel, LanguageIndex, CurrentFileName, the live values). The state
// of each subsystem has its own owner: the device link (DeviceLink: the
// transport, the transfers, what is known of the device, the forced
// outputs), the settings controls (SettingsPages), the journal, the
// comparison and the loop check (made and wired by AppWindows, which is
// where a new feature listens to the link and the settings). Each
// subsystem's handlers are defined in its folder, the algorithms in plain
// modules beside them.

#include "app/appwindows.h"
#include "app/prompts.h"
#include "device/transfersession.h"
#include "device/wireformat.h"
#include "journal/journalentry.h"
#include "live/trendrecorder.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QVariant;
class RecordingViewer;
class TfrReport;

namespace Ui { class TForm1; }
namespace tavix { class SettingsPages; }
namespace tavix::device { class TEasyHID; class DeviceLink; }
namespace tavix::live { struct ScaleInputs; }
namespace tavix::report { struct ReportControls; }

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
    // A configuration transfer ended well: at service level 0 live polling
    // comes back on.
    void transferDone();
    QString currentFileName() const { return CurrentFileName; }
    QString lastReportText() const { return LastReportText; }
    double liveTemperature() const { return LiveTemperature; }
    double liveConductivity() const { return LiveConductivity; }

    // The link to the transmitter: commands, answers, what is known of the
    // device, and the forced outputs.
    tavix::device::DeviceLink &deviceLink() const { return *m_link; }
    tavix::device::TEasyHID *easyHID() const;

    // The session ends (logout, shutdown) or the program is told to end
    // (SIGTERM): a forced current is released and the settings are kept,
    // with no question asked. The program goes on until told to quit.
    void endSession();
    // endSession, then the program quits.
    void quitNow();
    // The last chance at the end: a forced current is released.
    void releaseOutputsBeforeExit();
    // The refresh a second after the start, and the polling timer.
    const QTimer &startRefreshTimer() const { return StartTimer; }
    const QTimer &pollingTimer() const { return GetTimer; }
    // Tests poll faster than once a second.
    void setPollingInterval(int milliseconds) { GetTimer.setInterval(milliseconds); }

    // The settings controls: the configuration shown, the only code that
    // reads or writes it, and changed() for whoever follows it.
    tavix::SettingsPages &settings() const { return *m_settings; }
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

    // The status bar's panels, left to right.
    enum class StatusPanel {
        Spare,      // the narrow first one, cleared by the file commands
        File,       // the current configuration file
        Connection, // "USB Verbunden" / "USB Getrennt"
        Device      // the product string of the device connected
    };
    QLabel *statusPanel(StatusPanel panel) const { return m_statusPanels[int(panel)]; }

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
    // test or a fuzz target answers instead. A configuration file is updated
    // in place, so saving one asks nothing; a recording asks before it
    // replaces a file.
public:
    using FileQuestion = tavix::FileQuestion;
    using Prompts = tavix::Prompts;
    void setPrompts(const Prompts &answers) { m_prompts.replace(answers); }
    const Prompts &prompts() const { return m_prompts; }
private:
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
    // gap in the trend. "Aufzeichnung öffnen…" shows a recording in the chart
    // meanwhile (RecordingViewer).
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
    RecordingViewer &recordingViewer() const { return *m_recordingViewer; }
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
    QString m_recordingFolder; // of the last recording made or opened; the documents first
    RecordingViewer *m_recordingViewer = nullptr;
    // LastRecv's text, made once a second: reading the local time costs
    // more than all the other labels of a measurement.
    struct
    {
        qint64 second = -1;
        QString text;
    } m_lastRecv;

    // What the screen's configuration went through, for whoever records it
    // (the journal): a file opened or saved, the device's configuration shown.
signals:
    void configurationFileOpened(const QString &path, const QByteArray &sha256,
                                 const tavix::wire::ConfigBlock &screenBefore);
    void configurationFileSaved(const QString &path, const QByteArray &sha256);
    void deviceConfigurationShown(const tavix::wire::ConfigBlock &screenBefore, const tavix::wire::ConfigBlock &read);
    // The program is about to end: windows that force outputs end first.
    void closing();

    // The report's commissioning record (src/report): where the screen's
    // configuration stands with the device, and the current file as the
    // screen took it or gave it.
public:
    // What the record takes from the journal: the latest loop check of the
    // connected device, and the journal's place as printed.
    struct RecordSources
    {
        std::function<std::optional<tavix::journal::JournalEntry>()> latestLoopCheck;
        std::function<QString()> journalStand;
    };
    void setRecordSources(RecordSources sources) { m_recordSources = std::move(sources); }
private:
    RecordSources m_recordSources;
    void noteCurrentFile(const QByteArray &sha256, quint16 fileCrc);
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
    void showReception(const tavix::device::Reception &reception, const QString &reportText);
    void sendOutputTest(quint8 tenthsOfMilliAmp);
    void showProgress(const QString &title);
    void applyReadConfiguration(const tavix::wire::ConfigBlock &block);
    void showMismatch();
    void showAcceptedSample(const tavix::wire::MeasurementAnswer &answer);
    // The "Click" handler of a selector of the settings pages.
    void selectorClicked(QComboBox *selector);
    void showForcedOutputs();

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
    QTimer StartTimer;
    QTimer GetTimer;
    TfrReport *frReport1 = nullptr;
    tavix::device::DeviceLink *m_link = nullptr;
    // The forced current in the status bar, in red; a note of a release.
    QLabel *m_forcedPanel = nullptr;
    QTimer m_forcedNotice;

    tavix::SettingsPages *m_settings = nullptr;
    QLabel *m_statusPanels[4] = {};
    QMetaObject::Connection m_focusConnection;
    TForm2 *Form2 = nullptr;
    TForm3 *Form3 = nullptr;
    TForm4 *Form4 = nullptr;
    TForm5 *Form5 = nullptr;

    // Language (src/i18n): the catalogues listed in Sprachwahl, in its order.
    QStringList m_languageCatalogues;
};
