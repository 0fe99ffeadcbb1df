// Renders the window "Journal" over a journal of a working day: the list
// with a write chosen, then after "Kette prüfen" found a line edited by hand,
// then in English.

#include "../journal/journalfixture.h"

#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "journal/journalwindow.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

bool renderJournal(const QDir &folder, SaveWindow save)
{
    JournalFixture f;
    if (!f.writeEntries(9)) {
        qWarning("FAILED: the journal could not be written");
        return false;
    }
    journal::Journal j(f.path());
    j.open();
    JournalWindow window(&j);
    window.resize(1000, 620);
    window.show();
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("Eintraege"));
    list->setCurrentItem(list->topLevelItem(3)); // the write of entry 6
    bool ok = save(&window, folder, QStringLiteral("journal"));

    QList<QByteArray> lines = f.lines();
    lines[3].replace("PC-LABOR", "PC-BUERO");
    f.write(lines.join('\n') + '\n');
    window.findChild<QPushButton *>(QStringLiteral("BtnKette"))->click();
    ok &= save(&window, folder, QStringLiteral("journal-chain-broken"));

    const QStringList catalogues = tavix::i18n::findCatalogues(
        QFileInfo(QStringLiteral(TAVIX_SHIPPED_LANGUAGES)).path(), QStringLiteral("Tavix-2xAnalog"));
    tavix::i18n::SetDefaultLang(QStringLiteral("en"), catalogues, QStringLiteral("Tavix-2xAnalog"));
    list->setCurrentItem(list->topLevelItem(3));
    ok &= save(&window, folder, QStringLiteral("journal-en"));
    tavix::i18n::SetDefaultLang(QStringLiteral("de"), catalogues, QStringLiteral("Tavix-2xAnalog"));
    return ok;
}
