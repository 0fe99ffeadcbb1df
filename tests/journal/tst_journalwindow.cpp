// The window "Journal" on a journal in a scratch folder, driven as a user
// would: the list and its filters, the details of an entry, the check of the
// chain, the CSV export and the texts in every shipped language.

#include "journalfixture.h"
#include "../i18n/formtexts.h"

#include "compare/configfields.h"
#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "i18n/poreader.h"
#include "journal/journaltexts.h"
#include "journal/journalwindow.h"
#include "testing/accessibility.h"
#include "ui_journalwindow.h"

#include <QApplication>
#include <QHeaderView>
#include "testing/windowtexts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavix::i18n::rs;

namespace {

// Program name passed both to findCatalogues and to SetDefaultLang, so the catalogues found and
// the language switched belong to the same program.
const QString Program = u"Tavix-2xAnalog"_s;

// Takes every column's text, empty ones included, so a row compares as a whole list: a row of the
// journal list always gives seven strings, and a write's last one is empty.
QStringList rowTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts.append(item->text(c));
    return texts;
}

// Only top-level items, in the order the tree shows them, so index 0 is the first row on screen.
QList<QStringList> rows(const QTreeWidget *tree)
{
    QList<QStringList> result;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        result.append(rowTexts(tree->topLevelItem(i)));
    return result;
}

// Item texts in the order the combo box holds them, so a comparison also checks the order of the
// choices.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// A user's choice in a drop-down list.
void choose(QComboBox *box, const QString &text)
{
    // findText returns -1 for an unknown text, and the check then reports that text.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice, so it
    // is emitted here to reach the window's handler the way a click would.
    emit box->activated(index);
}

// Chooses the row whose action and time are those of sample entry n.
void chooseEntry(JournalWindow &window, int n)
{
    // Row i of the list is taken to stand for shownRecords()[i], and the row is matched on the
    // entry's time alone.
    QTreeWidget *list = window.form()->Eintraege;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (window.shownRecords()[i].entry.time == sampleEntry(n).time) {
            list->setCurrentItem(list->topLevelItem(i));
            return;
        }
    }
    // Reached only when no shown record has that time, for example when a filter hides the entry.
    QFAIL("no such entry in the list");
}

QStringList catalogues()
{
    // QFileInfo::path gives the folder that holds TAVIX_SHIPPED_LANGUAGES, and the catalogues are
    // searched for in that folder.
    return tavix::i18n::findCatalogues(QFileInfo(QStringLiteral(TAVIX_SHIPPED_LANGUAGES)).path(), Program);
}

// Keyed by what collectTexts records under the context "JournalWindow", so two snapshots of the
// same window can be compared key by key.
QMap<QString, QString> allTexts(QWidget *window)
{
    QMap<QString, QString> texts;
    collectTexts(window, u"JournalWindow"_s, texts);
    return texts;
}

// Notes every form text the window asks to have translated.
struct Answers
{
    // Returned for every file question; an empty string answers like a cancelled dialog.
    QString exportPath;
    // Answer to the overwrite question; true replaces an existing file.
    bool replace = true;
    // Each question in the order asked: a file question as "caption | filter", an overwrite
    // question as the bare path.
    QStringList asked;
    // Each text the window wanted to show to the user, such as a failed write.
    QStringList messages;

    void install(JournalWindow &window)
    {
        // The lambdas capture this, so the Answers object must exist for as long as the window may
        // still ask.
        window.setPrompts({.askFilePath = [this](const tavix::FileQuestion &question) {
                               asked << question.caption + u" | "_s + question.filter;
                               return exportPath;
                           },
                           .askOverwrite = [this](const QString &path) {
                               asked << path;
                               return replace;
                           },
                           .showMessage = [this](const QString &text) { messages << text; }});
    }
};

} // namespace

class TstJournalWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so a language switch in one test never
    // leaks into the next.
    void cleanup()
    {
        // Back to German for the next test.
        tavix::i18n::SetDefaultLang(QString(), {}, Program);
    }

    // Newest first, one column each; the filters list the devices seen and
    // every action, and narrow the list together.
    void listAndFilters()
    {
        JournalFixture f;
        // Six sample entries, 0 to 5, are written before the journal is opened.
        QVERIFY(f.writeEntries(6));
        journal::Journal j(f.path());
        j.open();
        JournalWindow window(&j);
        Ui::JournalWindow *ui = window.form();
        QCOMPARE(window.windowTitle(), u"Journal"_s);

        // Newest first, so row r shows sample entry 5 − r.
        const QList<QStringList> shown = rows(ui->Eintraege);
        QCOMPARE(shown.size(), 6);
        const journal::JournalEntry write = sampleEntry(5); // the newest: a write on device A
        // Seven columns: time, action, device, user, computer, checksums "before → after", and a
        // file, which stays empty for a write.
        QCOMPARE(shown[0], (QStringList{journal::displayTime(write.time), u"Schreiben"_s, u"QOB Tavix-2xAnalog S/N T2A-0815"_s,
                                        u"techniker"_s, u"PC-LABOR"_s, u"0x1E05 → 0x2A05"_s, QString()}));
        // Row 3 is sample entry 2, the opening of a file, which has no device, so its device
        // column is empty.
        QCOMPARE(shown[3][1], u"Öffnen"_s);
        QCOMPARE(shown[3][2], QString());
        QCOMPARE(shown[3][6], u"Anlage \"Nord\"; Becken 2.qob"_s);
        // Row 4 is sample entry 1; with no checksum before it, the dash stands in front of the
        // arrow.
        QCOMPARE(shown[4][5], u"– → 0x1E05"_s);
        QCOMPARE(shown[5][0], journal::displayTime(sampleEntry(0).time));
        // The newest row is chosen when the window opens.
        QVERIFY(ui->Eintraege->currentItem() == ui->Eintraege->topLevelItem(0));

        // Two fixed choices come first, then the devices found in the entries; the action list
        // always offers all six actions.
        QCOMPARE(items(ui->CB_Geraet),
                 (QStringList{u"Alle Geräte"_s, u"Ohne Gerät"_s, u"QOB Tavix-2xAnalog B"_s, u"QOB Tavix-2xAnalog S/N T2A-0815"_s}));
        QCOMPARE(items(ui->CB_Aktion), (QStringList{u"Alle Aktionen"_s, u"Schreiben"_s, u"Lesen"_s, u"Öffnen"_s,
                                                    u"Speichern"_s, u"Schleifenprüfung"_s, u"Inbetriebnahme"_s}));
        // The two filters narrow together: device B alone leaves 2 entries, and adding "Schreiben"
        // leaves 1, entry 0.
        choose(ui->CB_Geraet, u"QOB Tavix-2xAnalog B"_s);
        QCOMPARE(window.shownRecords().size(), 2); // entries 0 (write) and 4 (loop check)
        choose(ui->CB_Aktion, u"Schreiben"_s);
        QCOMPARE(window.shownRecords().size(), 1);
        QCOMPARE(window.shownRecords()[0].entry.time, sampleEntry(0).time);
        // Going back to all devices keeps the action filter, so the writes, entries 5 and 0,
        // remain.
        choose(ui->CB_Geraet, u"Alle Geräte"_s);
        QCOMPARE(window.shownRecords().size(), 2);
        QCOMPARE(window.shownRecords()[0].entry.time, sampleEntry(5).time);

        // A new entry shows after a refresh; the filters stay.
        QVERIFY(j.append(sampleEntry(10)).written);
        // refresh rereads the journal but keeps both filter choices, so the new write, entry 10,
        // joins the other two and comes first.
        window.refresh();
        QCOMPARE(ui->CB_Aktion->currentText(), u"Schreiben"_s);
        QCOMPARE(window.shownRecords().size(), 3);
        QCOMPARE(window.shownRecords()[0].entry.time, sampleEntry(10).time);
    }

    // The changed fields "old → new", the whole configuration, the file
    // with its SHA-256, the loop check; and where the entry stands.
    void detailsOfAnEntry_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("details");
        // Each details row as "label|value". Here arg("%1", "1") fills only the line number and
        // yields "Journaldatei|%1, Zeile 1"; the remaining %1 gets the journal path in the test.
        const QString line = u"Journaldatei|%1, Zeile %2"_s;
        // Sample entry n sits on line n + 1 of the journal file.
        QTest::newRow("write") << 0
                               << QStringList{u"Messbereich|5.000µS → 2.000µS"_s,
                                              u"LED rot|2.000 – 5.000 µS/cm → 800 – 2.000 µS/cm"_s,
                                              u"Zeit|2024-05-01T08:00:00+02:00"_s, line.arg(u"%1"_s, u"1"_s)};
        QTest::newRow("read") << 1
                              << QStringList{u"Messbereich|5.000µS"_s, u"Analog 2 Quelle|Temperatur"_s,
                                             u"Zeit|2024-05-01T08:10:00+02:00"_s, line.arg(u"%1"_s, u"2"_s)};
        // For a save, the details show the file's native path and its SHA-256 in place of
        // configuration fields.
        QTest::newRow("save") << 3
                              << QStringList{u"Datei|"_s + QDir::toNativeSeparators(u"/home/techniker/Anlage \"Nord\"; Becken 3.qob"_s),
                                             u"SHA-256|"_s + QString::fromLatin1(sha256Hex("3")),
                                             u"Zeit|2024-05-01T08:30:00+02:00"_s, line.arg(u"%1"_s, u"4"_s)};
        // A loop check adds one row for each fact, all under the same label.
        QTest::newRow("loop check") << 4
                                    << QStringList{u"Schleifenprüfung|Techniker: Anna Berg"_s,
                                                   u"Schleifenprüfung|Ergebnis: Nicht bestanden"_s,
                                                   u"Schleifenprüfung|Toleranz: 0,5 % der Spanne"_s,
                                                   u"Schleifenprüfung|4 mA: Ausgang 1 4,01 mA (+0,06 %) in Ordnung · "
                                                   "Ausgang 2 4,31 mA (+1,94 %) Fehler"_s,
                                                   u"Zeit|2024-05-01T08:40:00+02:00"_s, line.arg(u"%1"_s, u"5"_s)};
    }

    void detailsOfAnEntry()
    {
        QFETCH(int, entry);
        QFETCH(QStringList, details);
        JournalFixture f;
        QVERIFY(f.writeEntries(5));
        journal::Journal j(f.path());
        j.open();
        JournalWindow window(&j);
        chooseEntry(window, entry);
        QStringList shown;
        // Each two-column row is joined with '|' to match the form of the data rows.
        for (const QStringList &row : rows(window.form()->Details))
            shown.append(row.join(u'|'));
        // The last row's placeholder becomes the journal's native path.
        details.last() = details.last().arg(QDir::toNativeSeparators(f.path()));
        QCOMPARE(shown, details);
    }

    // A write whose previous configuration was unknown shows all of it and
    // says so; a field this program version does not know shows its key.
    void wholeConfigurationOfAWrite()
    {
        JournalFixture f;
        journal::Journal j(f.path());
        // Without changes and without a checksum before, the previous configuration counts as
        // unknown.
        journal::JournalEntry e = sampleEntry(0);
        e.changes.clear();
        e.checksumBefore.reset();
        // "range" is a known key and gets a translated label; "futureField" is unknown and is
        // shown under its key.
        e.configuration = {{u"range"_s, u"5.000µS"_s}, {u"futureField"_s, u"7"_s}};
        // Appended without a prior open; the window then shows this single entry.
        QVERIFY(j.append(e).written);
        JournalWindow window(&j);
        const QList<QStringList> details = rows(window.form()->Details);
        // The first details row is a heading taken from the message catalogue, not a field.
        QCOMPARE(details[0][0], rs("journal.rsganzekonfiguration"));
        QCOMPARE(details[1], (QStringList{u"Messbereich"_s, u"5.000µS"_s}));
        QCOMPARE(details[2], (QStringList{u"futureField"_s, u"7"_s}));
        // Column 5 shows the dash for the missing checksum before.
        QCOMPARE(rows(window.form()->Eintraege)[0][5], u"– → 0x2A00"_s);
    }

    // "Kette prüfen" reads the files again: a line edited since the window
    // opened is found, named, and its entry chosen in the list, whatever the
    // filters hid; entries from it on are set apart.
    void checkingTheChainNamesTheEntry()
    {
        JournalFixture f;
        QVERIFY(f.writeEntries(5));
        journal::Journal j(f.path());
        j.open();
        JournalWindow window(&j);
        Ui::JournalWindow *ui = window.form();
        // The window checks the chain once when it opens.
        QCOMPARE(ui->LabelKette->text(), u"Die Kette ist intakt: 5 Einträge geprüft."_s);
        QVERIFY(readsAloud(ui->LabelKette, ui->LabelKette->text()));
        // Filter on reads, which hides the entry edited below; the check has to show it anyway.
        choose(ui->CB_Aktion, u"Lesen"_s);

        QList<QByteArray> lines = f.lines();
        // lines[2] holds sample entry 2. Changing the user's case alters its hash, so entry 3's
        // stored previous hash no longer matches.
        lines[2].replace("techniker", "Techniker");
        QVERIFY(f.write(lines.join('\n') + '\n'));
        // The button reads the files again rather than trusting what was loaded when the window
        // opened.
        ui->BtnKette->click();

        const QString expected = u"Die Kette ist unterbrochen. journal.jsonl, Zeile 3: Eintrag 3 (%1) wurde nach dem "
                                 "Schreiben geändert; der folgende Eintrag trägt eine andere Prüfsumme. Neue Einträge "
                                 "stehen in journal.2.jsonl."_s.arg(journal::displayTime(sampleEntry(2).time));
        QCOMPARE(ui->LabelKette->text(), expected);
        QVERIFY(readsAloud(ui->LabelKette, expected));
        // Finding a break resets the action filter to all, so 5 entries are shown again.
        QCOMPARE(ui->CB_Aktion->currentIndex(), 0);
        QCOMPARE(window.shownRecords().size(), 5);
        const int current = ui->Eintraege->indexOfTopLevelItem(ui->Eintraege->currentItem());
        QCOMPARE(window.shownRecords()[current].line, 3);
        const QTreeWidgetItem *edited = ui->Eintraege->currentItem();
        // Rows from the break on are set in italics with an explanatory tooltip.
        QVERIFY(edited->font(0).italic());
        QCOMPARE(edited->toolTip(0), rs("journal.rsnachbruch"));
        // Row 4 holds the oldest entry, which lies before the break and keeps the normal font.
        QVERIFY(!ui->Eintraege->topLevelItem(4)->font(0).italic()); // entry 1
        QVERIFY(rows(ui->Details).last().last().endsWith(rs("journal.rsnachbruch")));
    }

    // The journal's place from a printed record, typed and Enter: whether the
    // journal still holds it, also after a rewrite that mended the chain.
    void checkingAPrintedPlace()
    {
        JournalFixture f;
        QVERIFY(f.writeEntries(5));
        journal::Journal j(f.path());
        j.open();
        JournalWindow window(&j);
        int questions = 0;
        JournalWindow::Prompts answers;
        // Only askFilePath is set; any file question is counted and would answer like a cancel.
        answers.askFilePath = [&questions](const tavix::FileQuestion &) { ++questions; return QString(); };
        window.setPrompts(answers);
        // qWaitForWindowExposed waits until the window can take the key press.
        window.show(); // a shown dialog has a default button for Enter
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Ui::JournalWindow *ui = window.form();
        // The first 16 hex characters of the last line's hash, as a printout would show them.
        const QByteArray lastHash = sha256Hex(f.lines().last()).left(16);
        const QString intact = u"Die Kette ist intakt: 5 Einträge geprüft."_s;

        // The text may surround the hash with other words; here it sits between "Eintrag 5 · " and
        // an ellipsis.
        ui->EditGedruckt->setText(u"Journal: Eintrag 5 · "_s + QString::fromLatin1(lastHash) + u"…"_s);
        QTest::keyClick(ui->EditGedruckt, Qt::Key_Return);
        const QString held = intact + u"\nGedruckter Stand: Das Journal enthält Eintrag 5 vom "_s
                             + journal::displayTime(sampleEntry(4).time)
                             + u" mit diesem Hash, und die Kette ist bis zu ihm ungebrochen."_s;
        QCOMPARE(ui->LabelKette->text(), held);
        QVERIFY(readsAloud(ui->LabelKette, held));
        // Enter triggered the check of the printed place and never the export button.
        QCOMPARE(questions, 0); // Enter checks; it never exports

        // The whole file rewritten, every hash recomputed: the chain is whole,
        // the paper's hash is gone.
        QList<QByteArray> lines = f.lines();
        // Each line is rebuilt from its parsed entry with another user. previousHash is taken from
        // lines[i − 1], which was already rewritten in the step before, so the new chain links up
        // and only the old hashes disappear.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            journal::JournalEntry e = *journal::parseEntryLine(lines[i]).entry;
            e.user = u"jemand"_s;
            if (i > 0)
                e.previousHash = sha256Hex(lines[i - 1]);
            lines[i] = journal::entryLine(e);
        }
        QVERIFY(f.write(lines.join('\n') + '\n'));
        ui->BtnKette->click();
        // The message names the printed hash that was not found and the current hash of entry 5.
        QCOMPARE(ui->LabelKette->text(),
                 intact + u"\nGedruckter Stand: Keine Zeile des Journals hat den Hash %1. Das Journal wurde nach dem "
                          "Druck umgeschrieben, oder der Ausdruck gehört zu einem anderen Journal. Eintrag 5 hat "
                          "jetzt den Hash %2."_s.arg(QString::fromLatin1(lastHash),
                                                     QString::fromLatin1(sha256Hex(lines.last()).left(16))));

        // "9f3a" has fewer than 16 hex characters, so it does not count as a hash.
        ui->EditGedruckt->setText(u"Eintrag 5 · 9f3a"_s);
        ui->BtnKette->click();
        QVERIFY2(ui->LabelKette->text().endsWith(u"\nGedruckter Stand: Im Feld steht kein Hash. Es braucht mindestens "
                                                  "16 Zeichen aus 0–9 und a–f, zum Beispiel „Eintrag 12 · "
                                                  "9f3a1c0b7d2e4f61“."_s),
                 qPrintable(ui->LabelKette->text()));
        // With an empty field, only the chain line is shown.
        ui->EditGedruckt->clear();
        ui->BtnKette->click();
        QCOMPARE(ui->LabelKette->text(), intact);
    }

    // The entries shown go to the file oldest first; an existing file is
    // replaced only when the user agrees, and a write that fails leaves it
    // as it was and says why.
    void exportingTheEntriesShown()
    {
        JournalFixture f;
        QVERIFY(f.writeEntries(5));
        journal::Journal j(f.path());
        j.open();
        JournalWindow window(&j);
        Answers answers;
        answers.install(window);
        Ui::JournalWindow *ui = window.form();
        // Device B leaves 2 entries, which become the export.
        choose(ui->CB_Geraet, u"QOB Tavix-2xAnalog B"_s);

        // A path without a suffix gets ".csv".
        answers.exportPath = f.dir.filePath(u"export"_s); // ".csv" is added
        ui->BtnExport->click();
        // A single question because the file did not exist yet, so no overwrite question was
        // asked.
        QCOMPARE(answers.asked, QStringList{u"Journal als CSV exportieren | CSV-Datei (*.csv)"_s});
        const QString csvPath = f.dir.filePath(u"export.csv"_s);
        // The list shows newest first, so the CSV holds record 1 before record 0, oldest first.
        QCOMPARE(f.bytes(u"export.csv"_s), journal::journalCsv({window.shownRecords()[1], window.shownRecords()[0]}));
        QCOMPARE(ui->LabelExport->text(), u"2 Einträge exportiert nach %1"_s.arg(QDir::toNativeSeparators(csvPath)));

        // Not replaced without the user's consent.
        choose(ui->CB_Geraet, u"Alle Geräte"_s);
        const QByteArray first = f.bytes(u"export.csv"_s);
        // A refused overwrite leaves the file byte for byte as it was, even though the filter now
        // covers all entries.
        answers.replace = false;
        ui->BtnExport->click();
        QCOMPARE(answers.asked.last(), csvPath);
        QCOMPARE(f.bytes(u"export.csv"_s), first);

        answers.replace = true;
#ifdef Q_OS_UNIX // RLIMIT_FSIZE: the disk fills while the export is written
        {
            // Files in the folder may not grow past 64 bytes while full is in scope; the limit
            // ends with the block.
            WriteObstacle full(WriteObstacle::FileSizeLimit, f.dir.path(), 64);
            QVERIFY(full.ok);
            ui->BtnExport->click();
        }
        // A failed write shows one message naming the file.
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY2(answers.messages[0].startsWith(u"Die Datei %1 konnte nicht geschrieben werden: "_s.arg(
                     QDir::toNativeSeparators(csvPath))),
                 qPrintable(answers.messages[0]));
        QCOMPARE(f.bytes(u"export.csv"_s), first);
        // The listing, hidden files included, finds only export.csv, so the failed write leaves no
        // second file behind.
        QCOMPARE(QDir(f.dir.path()).entryList({u"export*"_s}, QDir::Files | QDir::Hidden), QStringList{u"export.csv"_s});
#endif
        // With the limit gone and all devices chosen, the export holds every journal entry.
        ui->BtnExport->click();
        QCOMPARE(f.bytes(u"export.csv"_s), journal::journalCsv(j.entries()));
    }

    // Entries waiting to be written are listed too, set apart.
    void waitingEntriesAreListed()
    {
#ifndef Q_OS_UNIX
        // Without file size limits, no append can be made to fail.
        QSKIP("needs file size limits");
#else
        JournalFixture f;
        QVERIFY(f.writeEntries(2));
        journal::Journal j(f.path());
        j.open();
        {
            // The limit equals the file's current size, so the next append cannot reach the file.
            WriteObstacle full(WriteObstacle::FileSizeLimit, f.dir.path(), f.bytes().size());
            QVERIFY(full.ok);
            // The entry is kept by the journal but not written.
            QVERIFY(!j.append(sampleEntry(2)).written);
        }
        JournalWindow window(&j);
        const QTreeWidgetItem *top = window.form()->Eintraege->topLevelItem(0);
        // The waiting entry is the newest, so it is the top row, and its details end in "Noch
        // nicht geschrieben" instead of a place in the file.
        QCOMPARE(top->text(1), u"Öffnen"_s);
        QVERIFY(top->font(0).italic());
        QCOMPARE(top->toolTip(0), u"Noch nicht geschrieben"_s);
        QCOMPARE(rows(window.form()->Details).last(), (QStringList{u"Journaldatei"_s, u"Noch nicht geschrieben"_s}));
#endif
    }

    // Every text of the window has its translation in each shipped
    // catalogue; a switch re-labels the window at once, and switching back
    // gives every text as it was.
    void textsInEveryLanguage()
    {
        JournalFixture f;
        QVERIFY(f.writeEntries(5));
        journal::Journal j(f.path());
        j.open();
        // The recorder is installed only while the window is built, so it notes the texts that
        // construction asks to translate in the "JournalWindow" context.
        RecordingTranslator recorder([](QByteArrayView context) { return context == "JournalWindow"; });
        QCoreApplication::installTranslator(&recorder);
        auto window = std::make_unique<JournalWindow>(&j);
        QCoreApplication::removeTranslator(&recorder);
        QVERIFY(recorder.texts.contains({u"JournalWindow"_s, u"Kette prüfen"_s}));
        QVERIFY(recorder.texts.contains({u"JournalWindow"_s, u"Zeit"_s}));

        const QStringList files = catalogues();
        // Three shipped catalogues are expected.
        QCOMPARE(files.size(), 3);
        for (const QString &file : files) {
            const tavix::i18n::PoCatalogue po = tavix::i18n::readPoFile(file);
            QVERIFY2(po.isComplete(), qPrintable(po.error));
            // Lists each recorded form text that a catalogue does not translate.
            const QStringList missing = untranslatedFormTexts(po, recorder.texts);
            QVERIFY2(missing.isEmpty(), qPrintable(file + u" lacks:\n"_s + missing.join(u"\n\n"_s)));
        }

        Ui::JournalWindow *ui = window->form();
        // With a filter chosen and entry 1 selected, the combo boxes and the details carry texts
        // of their own before the switch.
        choose(ui->CB_Aktion, u"Lesen"_s);
        chooseEntry(*window, 1);
        const QMap<QString, QString> german = allTexts(window.get());

        // Switching to English relabels the open window at once, and the chosen filter stays on
        // reading.
        tavix::i18n::SetDefaultLang(u"en"_s, files, Program);
        QCOMPARE(ui->BtnKette->text(), u"Check chain"_s);
        QCOMPARE(ui->Eintraege->headerItem()->text(0), u"Time"_s);
        QCOMPARE(items(ui->CB_Geraet).first(), u"All devices"_s);
        QCOMPARE(ui->CB_Aktion->currentText(), u"Read"_s);
        QCOMPARE(rows(ui->Eintraege)[0][1], u"Read"_s);
        // The details of entry 1 are translated too.
        QCOMPARE(rows(ui->Details)[0], (QStringList{u"Measuring range"_s, u"5.000µS"_s}));
        QCOMPARE(ui->LabelKette->text(), u"The chain is intact: 5 entries checked."_s);

        tavix::i18n::SetDefaultLang(u"fr"_s, files, Program);
        QCOMPARE(ui->BtnExport->text(), u"Exporter en CSV…"_s);
        QCOMPARE(rows(ui->Eintraege)[0][1], u"Lecture"_s);

        // Back to German, every text noted before the switch must come back unchanged.
        tavix::i18n::SetDefaultLang(u"de"_s, files, Program);
        const QMap<QString, QString> again = allTexts(window.get());
        QStringList changed;
        // Only keys from the first snapshot are compared; a key missing afterwards reads as an
        // empty string and counts as changed.
        for (auto it = german.cbegin(); it != german.cend(); ++it) {
            if (again.value(it.key()) != it.value())
                changed.append(it.key() + u": \""_s + it.value() + u"\" became \""_s + again.value(it.key()) + u'"');
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    }
};

QTEST_MAIN(TstJournalWindow)
#include "tst_journalwindow.moc"
