#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "app/numbertext.h"
#include "app/rangetable.h"
#include "app/registry.h"
#include "app/servicelevel.h"
#include "device/devicelink.h"
#include "device/Unit2.h"
#include "i18n/messages.h"
#include "report/frreport.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QMenuBar>
#include <QStatusBar>

using tavix::i18n::rs;

// The pictures are compiled into a static library; the linker keeps their
// registration only when something refers to it.
static void initResources()
{
    Q_INIT_RESOURCE(tavix);
}

namespace {
constexpr int StatusPanelWidths[4] = {10, 200, 100, 250};

// Shows a tool window without making it modal; a second call only brings it up.
void showToolWindow(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

TForm1::TForm1(const tavix::AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), m_trendRecorder(tavix::ReadFileVersion()), ui(std::make_unique<Ui::TForm1>()),
      m_environment(environment)
{
    initResources();
    ui->setupUi(this);
    // The client area lies below the menu bar.
    resize(ClientSize + QSize(0, ui->MainMenu1->sizeHint().height()));

    // Layout state that the form defines (the range selector's entries are
    // the settings pages').
    ui->PageControl1->setCurrentIndex(0);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet8), false);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet4), false);
    ui->PageControl2->setCurrentIndex(0);
    ui->PageControl2->setTabVisible(ui->PageControl2->indexOf(ui->TabSheet11), false);
    ui->GroupBoxMessart->setVisible(false);
    ui->GetButton->setVisible(false);
    ui->Memo3->setVisible(false);
    ui->BtnReportEdit->setVisible(false);
    ui->BtnRechner->setVisible(false);
    ui->BtnLog->setVisible(false);

    QFont logFont(QStringLiteral("Ubuntu Mono"));
    logFont.setStyleHint(QFont::Monospace);
    logFont.setPixelSize(15);
    ui->Memo_Log->setFont(logFont);
    // A day of live polling writes about 20 lines a second; keep the newest.
    ui->Memo_Log->setMaximumLineCount(ProtocolLogMaxLines);

    QFont liveFont(QStringLiteral("Sans"));
    liveFont.setPixelSize(16);
    for (QLabel *label : {ui->Label32, ui->Label33, ui->Label35, ui->Label36, ui->TempLabel,
                          ui->OhmLabel, ui->LFLabelUnKomp, ui->LFLabelKomp})
        label->setFont(liveFont);

    setupStatusBar();

    StartTimer.setInterval(1000);
    GetTimer.setInterval(1000);
    GetTimer.setSingleShot(false);

    m_prompts = Prompts::standard(this);
    wireApplicationControls();
    wireSettingsControls();
    wireLogControls();
    wireDeviceControls();
    wireLiveControls();
    wireConfigFileControls();
    wireReportControls();

    FormCreate();
    StartTimer.start();
}

TForm1::~TForm1()
{
    // Focus moves while the widgets are torn down; the form is gone by then.
    disconnect(m_focusConnection);
    // A forced current is released while the transport runs.
    releaseOutputsBeforeExit();
    // The transport goes first, while the status bar its last event writes to
    // still exists.
    delete m_link;
    m_link = nullptr;
}

void TForm1::attachWindows(TForm2 *form2, TForm3 *form3, TForm4 *form4, TForm5 *form5)
{
    Form2 = form2;
    Form3 = form3;
    Form4 = form4;
    Form5 = form5;
}

void TForm1::setupStatusBar()
{
    const QString initial[4] = {QString(), QString(), rs("unit1.rsusb_getrennt"), QStringLiteral("s")};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(initial[i], ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i < 3) {
            panel->setFixedWidth(StatusPanelWidths[i]);
        } else {
            // The last panel takes what is left: its width and its text (the
            // product string) must not widen the window beyond its 597 px.
            panel->setSizePolicy(QSizePolicy::Ignored, panel->sizePolicy().verticalPolicy());
        }
        panel->setFrameShape(QFrame::StyledPanel);
        ui->StatusBar1->addWidget(panel, i == 3 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
}

QSize TForm1::clientAreaSize() const
{
    // Until the window is shown the menu bar has only its wanted height.
    const QMenuBar *menu = ui->MainMenu1;
    return size() - QSize(0, menu->isVisible() ? menu->height() : menu->sizeHint().height());
}

void TForm1::wireApplicationControls()
{
    connect(&StartTimer, &QTimer::timeout, this, &TForm1::StartTimerTimer);
    connect(ui->Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
    connect(ui->BtnLog, &QPushButton::clicked, this, &TForm1::BtnLogClick);
    connect(ui->BtnRechner, &QPushButton::clicked, this, &TForm1::BtnRechnerClick);
}

void TForm1::FormCreate()
{
    ui->VersionLabel->setText(rs("unit1.rsversion") + QStringLiteral(": ") + tavix::ReadFileVersion());
    setWindowTitle(rs("unit1.rsname") + QLatin1Char(' ') + tavix::ReadFileVersion());

    // The fixed number format, for this process and the edits already built.
    QLocale::setDefault(tavix::numberLocale());
    for (QAbstractSpinBox *edit : findChildren<QAbstractSpinBox *>())
        edit->setLocale(tavix::numberLocale());

    ServiceLevel = 0;
    LanguageIndex = 0;
    const tavix::StoredValues stored = tavix::readStoredValues(m_environment.openSettings);
    if (stored.lang)
        LanguageIndex = *stored.lang;
    if (stored.intern)
        ServiceLevel = *stored.intern;

    FillLanguageList();
    ui->Sprachwahl->setCurrentIndex(tavix::languageEntry(LanguageIndex, ui->Sprachwahl->count()));
    SprachwahlChange();

    reportUsbServiceFault();
    m_link->start();

    LivePolling = true;
    applyServiceLevel();
    ApplyLivePolling();
    ApplyRange();
    UpdatePanel(QStringLiteral("FormCreate"));
}

void TForm1::applyServiceLevel()
{
    const tavix::ServiceFeatures features = tavix::serviceFeatures(ServiceLevel);
    if (features.usbPage)
        ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet8), true);
    if (features.rawValueMemo)
        ui->Memo3->setVisible(true);
    if (!features.pollingAtStart)
        LivePolling = false;
    if (features.reportSetup)
        ui->BtnReportEdit->setVisible(true);
    if (features.logButton)
        ui->BtnLog->setVisible(true);
}

void TForm1::StartTimerTimer()
{
    StartTimer.stop();
    UpdatePanel(QStringLiteral("StartTimer"));
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A template being edited is saved or dropped first, or the program stays.
    if (!frReport1->closeWindows()) {
        event->ignore();
        return;
    }
    confirmPendingEdit();
    // A loop check ends with its release while the device is still reachable.
    emit closing();
    releaseOutputsBeforeExit();
    FormClose();
    event->accept();
    // Closing the main window ends the program, whatever else is open.
    QCoreApplication::quit();
}

void TForm1::FormClose()
{
    // A store that cannot be written is not reported: nothing else is lost.
    tavix::writeLanguageIndex(m_environment.openSettings, LanguageIndex);
    StopRecording();
}

void TForm1::endSession()
{
    // No window may hold this up: a template being edited stays unsaved.
    emit closing();
    releaseOutputsBeforeExit();
    FormClose();
}

void TForm1::quitNow()
{
    endSession();
    QCoreApplication::quit();
}

void TForm1::Beenden1Click()
{
    close();
}

void TForm1::BtnLogClick()
{
    showToolWindow(Form5);
}

void TForm1::BtnRechnerClick()
{
    showToolWindow(Form4);
}

void TForm1::ApplyLivePolling()
{
    if (LivePolling) {
        if (!GetTimer.isActive())
            GetTimer.start();
        ui->SB_Autoget->setIcon(QIcon(QStringLiteral(":/images/tick.png")));
    } else {
        GetTimer.stop();
        ui->SB_Autoget->setIcon(QIcon());
        noteTrendGap(tavix::live::TrendGap::Stopped);
    }
}

void TForm1::StopLivePolling()
{
    setLivePolling(false);
}

void TForm1::transferDone()
{
    if (ServiceLevel == 0)
        setLivePolling(true);
}

void TForm1::setLivePolling(bool on)
{
    LivePolling = on;
    ApplyLivePolling();
}
