// Renders the window "Journal" over a journal of a working day: the list
// with a write chosen, then after "Kette prüfen" found a line edited by hand,
// then in English.

#include "../journal/journalfixture.h"

#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "journal/journalanchor.h"
#include "journal/journalwindow.h"

#include <QLineEdit>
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

    // A record printed at entry 9, then the whole journal rewritten with its
    // hashes recomputed: the chain is whole, the printed place is gone.
    JournalFixture g;
    g.writeEntries(9);
    journal::Journal k(g.path());
    k.open();
    const QString printed = journal::anchorText(journal::anchorOf(k));
    QList<QByteArray> all = g.lines();
    for (qsizetype i = 0; i < all.size(); ++i) {
        journal::JournalEntry e = *journal::parseEntryLine(all[i]).entry;
        e.computer = QStringLiteral("PC-BUERO");
        if (i > 0)
            e.previousHash = sha256Hex(all[i - 1]);
        all[i] = journal::entryLine(e);
    }
    g.write(all.join('\n') + '\n');
    JournalWindow rewritten(&k);
    rewritten.resize(1000, 620);
    rewritten.show();
    rewritten.findChild<QLineEdit *>(QStringLiteral("EditGedruckt"))->setText(printed);
    rewritten.findChild<QPushButton *>(QStringLiteral("BtnKette"))->click();
    ok &= save(&rewritten, folder, QStringLiteral("journal-printed-rewritten"));
    return ok;
}
