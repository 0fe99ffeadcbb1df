// The change journal wired to the program: what the device link, the main
// window's files and the loop check do is recorded; "Journal" shows it.

#include "app/appwindows.h"

#include "app/Unit1.h"
#include "app/settingspages.h"
#include "app/windowplacement.h"
#include "device/devicelink.h"
#include "journal/journalanchor.h"
#include "journal/journalrecorder.h"
#include "journal/journalwindow.h"
#include "ui_Unit1.h"

namespace wire = tavix::wire;

namespace tavix {

void AppWindows::wireJournal()
{
    TForm1 *form = m_form1.get();
    device::DeviceLink &link = form->deviceLink();
    SettingsPages &settings = form->settings();
    journal::JournalRecorder *recorder = m_journal.get();
    const auto device = [&link] { return link.knowledge().identity(); };

    QObject::connect(&link, &device::DeviceLink::writeConfirmed, recorder,
                     [recorder, device](const wire::ConfigBlock &written, const std::optional<wire::ConfigBlock> &before,
                                        std::optional<quint16> reportedBefore) {
                         recorder->recordWrite(device(), written, before, reportedBefore);
                     });
    QObject::connect(form, &TForm1::deviceConfigurationShown, recorder,
                     [recorder, device](const wire::ConfigBlock &screenBefore, const wire::ConfigBlock &read) {
                         recorder->recordRead(device(), screenBefore, read);
                     });
    QObject::connect(form, &TForm1::configurationFileOpened, recorder,
                     [recorder, device, &settings](const QString &path, const QByteArray &sha256,
                                                   const wire::ConfigBlock &screenBefore) {
                         recorder->recordFile(device(), journal::Action::Open, path, sha256, screenBefore, settings.block());
                     });
    QObject::connect(form, &TForm1::configurationFileSaved, recorder,
                     [recorder, device, &settings](const QString &path, const QByteArray &sha256) {
                         recorder->recordFile(device(), journal::Action::Save, path, sha256, std::nullopt, settings.block());
                     });
    QObject::connect(&link, &device::DeviceLink::connectionChanged, recorder, &journal::JournalRecorder::deviceChanged);
    QObject::connect(recorder, &journal::JournalRecorder::problem, form, [form](const QString &message) {
        // Told at once, but after the handler: a device answer's handler runs
        // while the reader thread waits for it.
        QMetaObject::invokeMethod(form, [form, message] { form->prompts().showMessage(message); },
                                  Qt::QueuedConnection);
    });
    QObject::connect(recorder, &journal::JournalRecorder::entriesChanged, form, [this] {
        if (m_journalWindow && m_journalWindow->isVisible())
            m_journalWindow->refresh();
    });
    QObject::connect(form->form()->Journal1, &QAction::triggered, form, [this] {
        JournalWindow *window = journalWindow();
        window->refresh();
        showOver(window, m_form1.get());
    });
    // The record prints the latest loop check of the device connected, and
    // where the journal stands, which fixes the chain on paper.
    form->setRecordSources({[recorder, device] { return recorder->latestLoopCheck(device()); },
                            [recorder] { return journal::anchorText(journal::anchorOf(recorder->journal())); }});
}

JournalWindow *AppWindows::journalWindow()
{
    if (!m_journalWindow) {
        m_journalWindow = new JournalWindow(&m_journal->journal(), m_form1.get());
        m_journalWindow->setObjectName(QStringLiteral("JournalWindow"));
    }
    return m_journalWindow;
}

} // namespace tavix
