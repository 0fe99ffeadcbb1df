// The language selector and the switch of every window's texts, driven as a
// user would, with catalogues in a scratch program folder.

#include "app/windowfixture.h"
#include "formtexts.h"

#include "device/Unit2.h"
#include "device/Unit3.h"
#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "i18n/poreader.h"
#include "i18n/startuplanguage.h"
#include "testing/files.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMetaProperty>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "testing/windowtexts.h"

#include <QTest>
#include <QTimer>

#include <array>

using namespace Qt::StringLiterals;
using tavix::i18n::rs;

namespace {

// Drives the language selector and the retranslation of all five windows as a user would. Helpers
// write PO catalogues and 16×16 flag bitmaps into the fixture's scratch "languages" folder, and
// they must run before the fixture starts the windows. Each test then starts the windows, picks
// entries in the Sprachwahl combo box and compares the texts of widgets, message boxes and
// resource keys with the expected words. allTexts and differences snapshot every form text so that
// a round trip through other languages can be compared key by key. cleanup puts the global
// language back to German after every test, because that language is process-wide state the next
// fixture would inherit.
const QString Program = u"Tavix-2xAnalog"_s;
const QString Version = u" 1.0.0.8"_s;

// msgctxt, msgid, msgstr
using Entry = std::array<const char *, 3>;

// Builds the bytes of a PO file: a header entry, then one block per entry with optional msgctxt,
// msgid and msgstr. For {"TForm1", "Schreiben", "Write"} it appends msgctxt "TForm1", msgid
// "Schreiben" and msgstr "Write" on three lines followed by a blank line. Entry strings are copied
// without escaping, and an empty list gives a header-only catalogue with no translations.
QByteArray catalogue(std::initializer_list<Entry> entries)
{
    // The header is the entry with an empty msgid, and it declares UTF-8 as the charset of the
    // entries that follow.
    QByteArray text = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const Entry &entry : entries) {
        // A null context leaves out the msgctxt line, which gives a context-free entry.
        if (entry[0])
            text += "msgctxt \"" + QByteArray(entry[0]) + "\"\n";
        text += "msgid \"" + QByteArray(entry[1]) + "\"\nmsgstr \"" + QByteArray(entry[2]) + "\"\n\n";
    }
    return text;
}

// Writes into the languages subfolder of the fixture's scratch folder. On failure QVERIFY returns
// only from this helper, not from the calling test.
void writeCatalogue(const WindowFixture &f, const QString &fileName, const QByteArray &text)
{
    QVERIFY(writeFile(f.dir.filePath(u"languages/"_s + fileName), text));
}

// Saves a solid-colour bitmap as "<code>.bmp", for example "en.bmp". mkpath makes the languages
// folder whether or not a catalogue was written first. The tests expect "yy.bmp" to be the picture
// for codes that have no flag of their own.
void writeFlag(const WindowFixture &f, const QString &code, QColor colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(f.dir.filePath(u"languages"_s));
    QVERIFY(image.save(f.dir.filePath(u"languages/"_s + code + u".bmp"_s), "BMP"));
}

// Colour in the middle of an entry's picture; transparent when it has none.
QColor flagColour(QComboBox *box, int index)
{
    // Samples the centre pixel (8, 8) of the 16×16 pixmap. An entry without an icon gives a null
    // image, which the "no flag at all" row expects as transparent.
    const QImage image = box->itemIcon(index).pixmap(16, 16).toImage();
    return image.isNull() ? QColor(Qt::transparent) : image.pixelColor(8, 8);
}

QStringList entries(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// The picture index each entry stores under LanguagePictureRole; two entries with flags are
// expected to give 0 and 1.
QList<int> pictures(QComboBox *box)
{
    QList<int> indexes;
    for (int i = 0; i < box->count(); ++i)
        indexes.append(box->itemData(i, TForm1::LanguagePictureRole).toInt());
    return indexes;
}

void copyShippedCatalogues(const WindowFixture &f)
{
    // Copies the catalogues kept in the source tree, from the folder named by
    // TAVIX_SHIPPED_LANGUAGES, into the scratch program folder.
    QVERIFY(f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), u"languages"_s));
}

QStringList shippedCatalogues()
{
    // findCatalogues is given the folder that holds the languages folder, the same level the
    // scratch test passes as f.dir.path(), so path() takes the parent of the shipped folder.
    return tavix::i18n::findCatalogues(QFileInfo(QStringLiteral(TAVIX_SHIPPED_LANGUAGES)).path(), Program);
}

// Snapshots every form text of the five windows into one map. Each window is passed with its class
// name to collectTexts, which adds that window's texts to the shared map.
QMap<QString, QString> allTexts(const WindowFixture &f)
{
    QMap<QString, QString> texts;
    const tavix::AppWindows &w = *f.windows;
    const std::pair<QWidget *, const char *> windows[] = {
        {w.form1(), "TForm1"}, {w.form2(), "TForm2"}, {w.form3(), "TForm3"}, {w.form4(), "TForm4"}, {w.form5(), "TForm5"}};
    for (const auto &[window, name] : windows)
        collectTexts(window, QString::fromLatin1(name), texts);
    return texts;
}

// Returns an empty string when both maps hold the same keys and texts. Otherwise it returns one
// line per difference, for example: key: "Lesen" became "Read".
QString differences(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual)
{
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // value() of an absent key is an empty string, so a text missing from the second snapshot
        // is reported as having become "".
        if (actual.value(it.key()) != it.value())
            lines.append(it.key() + u": \""_s + it.value() + u"\" became \""_s + actual.value(it.key()) + u'"');
    }
    // Keys only in the second snapshot are reported separately, because the first loop never
    // visits them.
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            lines.append(it.key() + u" is new"_s);
    }
    return lines.join(u'\n');
}

// Notes every form text the windows ask to have translated.
} // namespace

// QTest runs the private slots in declaration order. Each test builds its own WindowFixture with a
// fresh scratch folder, and cleanup runs after every one of them.
class TstLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    // Without this reset, a language chosen in one test would still be active when the next
    // fixture starts and expects German texts.
    void cleanup()
    {
        // Back to German for the next test.
        tavix::i18n::SetDefaultLang(QString(), {}, Program);
    }

    // The catalogues are written fr first, yet the list is expected in code order, en before fr.
    // The "yy" flag has no catalogue, so it adds no entry.
    void cataloguesListedInOrderWithTheirFlags()
    {
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.fr.po"_s, catalogue({{"TForm1", "Schreiben", "Écrire"}}));
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s, catalogue({{"TForm1", "Schreiben", "Write"}}));
        writeFlag(f, u"en"_s, Qt::blue);
        writeFlag(f, u"fr"_s, Qt::red);
        writeFlag(f, u"yy"_s, Qt::gray);
        TForm1 *form = f.start();
        QComboBox *box = f.ui()->Sprachwahl;

        QCOMPARE(entries(box), (QStringList{u"en - English"_s, u"fr - French"_s}));
        QCOMPARE(pictures(box), (QList<int>{0, 1}));
        QCOMPARE(flagColour(box, 0), QColor(Qt::blue));
        QCOMPARE(flagColour(box, 1), QColor(Qt::red));
        // With no stored setting the first entry is selected and applied at start, which is why
        // the button already reads "Write".
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(f.ui()->BtnSchreiben->text(), u"Write"_s);

        choose(box, 1);
        QCOMPARE(form->languageIndex(), 1);
        QCOMPARE(f.ui()->BtnSchreiben->text(), u"Écrire"_s);
        form->close();
        // Closing the window stores the chosen entry's index under "lang".
        QCOMPARE(f.readSetting(u"lang"_s).toInt(), 1);
    }

    // Each row gives a catalogue file name, the flag codes to write, the single expected entry
    // text and the colour expected at the centre of its picture.
    void entryTextAndPicture_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QColor>("picture");
        // "xx" is not in the name table, so the entry reads "Unknown" and uses the gray "yy" flag.
        QTest::newRow("code the table lacks") << u"Tavix-2xAnalog.xx.po"_s << QStringList{u"yy"_s} << u"xx - Unknown"_s
                                              << QColor(Qt::gray);
        QTest::newRow("code the table lacks, own flag") << u"Tavix-2xAnalog.xx.po"_s << QStringList{u"yy"_s, u"xx"_s}
                                                        << u"xx - Unknown"_s << QColor(Qt::green);
        // The region part is dropped from both the entry text and the flag lookup, so "pt_BR"
        // shows as pt and falls back to the gray flag.
        QTest::newRow("region in the name") << u"Tavix-2xAnalog.pt_BR.po"_s << QStringList{u"yy"_s}
                                            << u"pt - Portuguese"_s << QColor(Qt::gray);
        // The code keeps its case in the entry text, while the flag is found under the lower-case
        // file name "de.bmp".
        QTest::newRow("upper case") << u"Tavix-2xAnalog.DE.po"_s << QStringList{u"yy"_s, u"de"_s} << u"DE - German"_s
                                    << QColor(Qt::green);
        QTest::newRow("no flag at all") << u"Tavix-2xAnalog.en.po"_s << QStringList() << u"en - English"_s
                                        << QColor(Qt::transparent);
    }

    void entryTextAndPicture()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, flags);
        QFETCH(QString, entry);
        QFETCH(QColor, picture);
        WindowFixture f;
        writeCatalogue(f, fileName, catalogue({}));
        for (const QString &code : flags)
            writeFlag(f, code, code == u"yy"_s ? QColor(Qt::gray) : QColor(Qt::green));
        f.start();
        QCOMPARE(entries(f.ui()->Sprachwahl), QStringList{entry});
        QCOMPARE(flagColour(f.ui()->Sprachwahl, 0), picture);
    }

    // The switch asks for the lower-case code and finds that code's catalogue.
    void switchLoadsTheCatalogueOfTheCode_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("upper-case file name") << u"Tavix-2xAnalog.DE.po"_s;
        QTest::newRow("region file for its language") << u"Tavix-2xAnalog.pt_BR.po"_s;
    }

    // "aa" sorts first and is empty, so the start leaves the German text. The file under test is
    // entry 1, and choosing it has to find that file by the code the entry names.
    void switchLoadsTheCatalogueOfTheCode()
    {
        QFETCH(QString, fileName);
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.aa.po"_s, catalogue({}));
        writeCatalogue(f, fileName, catalogue({{"TForm1", "Schreiben", "chosen"}, {"unit1.rsname", "Tavix-2x Analog", "Name"}}));
        TForm1 *form = f.start();
        QCOMPARE(f.ui()->BtnSchreiben->text(), u"Schreiben"_s);
        choose(f.ui()->Sprachwahl, 1);
        QCOMPARE(f.ui()->BtnSchreiben->text(), u"chosen"_s);
        // The title comes from the unit1.rsname entry plus the version text, which shows the
        // resource strings switched as well as the form texts.
        QCOMPARE(form->windowTitle(), u"Name"_s + Version);
    }

    // Outside the list no entry is chosen and the language of the program's
    // start stays; the stored index is written back as it was.
    void storedIndexOutsideTheList_data()
    {
        // Each row gives the command line, the expected button and title texts, and the text of
        // Qt's Cancel button.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cancel"); // Qt's standard button
        QTest::newRow("start language has a catalogue") << QStringList{Program, u"--lang=fr_FR"_s} << u"Écrire"_s
                                                        << u"Tavix FR"_s << u"Annuler"_s;
        // Qt has Italian texts, but the program's are German: so are Qt's.
        QTest::newRow("start language has none") << QStringList{Program, u"-l"_s, u"it"_s} << u"Schreiben"_s
                                                 << u"Tavix-2x Analog"_s << u"Abbrechen"_s;
    }

    // A stored index of 5 with only three entries leaves the combo box unselected. The texts stay
    // in the start language, and the index is kept as it was.
    void storedIndexOutsideTheList()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, cancel);
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.de.po"_s, catalogue({}));
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s, catalogue({{"TForm1", "Schreiben", "Write"}}));
        writeCatalogue(f, u"Tavix-2xAnalog.fr.po"_s,
                       catalogue({{"TForm1", "Schreiben", "Écrire"}, {"unit1.rsname", "Tavix-2x Analog", "Tavix FR"},
                                  {"TForm2", "Schließen", "Fermer"}}));
        f.writeSetting(u"lang"_s, 5);
        // What the program does before any window exists.
        tavix::i18n::SetDefaultLang(tavix::i18n::startupLanguage(arguments, u"en_US.UTF-8"_s, u"en_US"_s),
                                    tavix::i18n::findCatalogues(f.dir.path(), Program), Program);
        TForm1 *form = f.start();

        QCOMPARE(f.ui()->Sprachwahl->count(), 3);
        QCOMPARE(f.ui()->Sprachwahl->currentIndex(), -1);
        QCOMPARE(form->languageIndex(), 5);
        QCOMPARE(f.ui()->BtnSchreiben->text(), button);
        QCOMPARE(form->windowTitle(), title + Version);
        // Only the French catalogue translates TForm2's Button1, so "Fermer" is expected in the
        // French row alone.
        QCOMPARE(f.windows->form2()->findChild<QPushButton *>(u"Button1"_s)->text(),
                 button == u"Écrire"_s ? u"Fermer"_s : u"Schließen"_s);
        // The standard Cancel button's text shows which of Qt's own catalogues is loaded.
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
        form->close();
        QCOMPARE(f.readSetting(u"lang"_s).toInt(), 5);
    }

    // Expected results: an empty msgstr leaves the German text, and fuzzy entries are ignored even
    // when they carry a translation. An entry with no msgctxt is keyed by its "#:" reference.
    void missingEntriesStayGerman()
    {
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s,
                       "msgid \"\"\nmsgstr \"\"\n\n"
                       "msgctxt \"TForm1\"\nmsgid \"Schreiben\"\nmsgstr \"Write\"\n\n"
                       "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"\"\n\n"
                       "#, fuzzy\nmsgctxt \"TForm1\"\nmsgid \"Drucken\"\nmsgstr \"Print\"\n\n"
                       "#: unit1.rsusb_getrennt\nmsgid \"USB Getrennt\"\nmsgstr \"USB disconnected\"\n\n"
                       "#, fuzzy\nmsgctxt \"unit1.rsleseconfig\"\nmsgid \"Lese Konfiguration\"\nmsgstr \"Reading\"\n");
        f.start();
        QCOMPARE(f.ui()->BtnSchreiben->text(), u"Write"_s);
        // The msgstr for "Lesen" is empty, so the German text stays.
        QCOMPARE(f.ui()->BtnLesen->text(), u"Lesen"_s);
        // "Drucken" has a translation, but its entry is marked fuzzy, so the German text stays.
        QCOMPARE(f.ui()->BtnDrucken->text(), u"Drucken"_s);
        QCOMPARE(rs("unit1.rsusb_getrennt"), u"USB disconnected"_s);
        // The status panel set at start reads the same key, so it already shows the translation
        // taken from the reference-only entry.
        QCOMPARE(f.form1()->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB disconnected"_s);
        QCOMPARE(rs("unit1.rsleseconfig"), u"Lese Konfiguration"_s);
        // A key with no entry at all in the catalogue gives its German text.
        QCOMPARE(rs("unit2.rstimeout"), u"Die Zeit ist abgelaufen. Verbindungsproblem."_s);
    }

    // A text the next catalogue lacks goes back to German, not to the
    // language chosen before.
    void missingEntriesFallBackToGermanNotToThePreviousLanguage()
    {
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s,
                       catalogue({{"TForm1", "Schreiben", "Write"}, {"TForm1", "Lesen", "Read"},
                                  {"unit1.rsname", "Tavix-2x Analog", "Tavix EN"},
                                  {"unit1.rsusb_getrennt", "USB Getrennt", "USB disconnected"}}));
        writeCatalogue(f, u"Tavix-2xAnalog.fr.po"_s, catalogue({{"TForm1", "Schreiben", "Écrire"}}));
        TForm1 *form = f.start();
        QCOMPARE(f.ui()->BtnLesen->text(), u"Read"_s);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB disconnected"_s);

        // French translates only "Schreiben", so every other text has to come back from German
        // rather than stay English.
        choose(f.ui()->Sprachwahl, 1);
        QCOMPARE(f.ui()->BtnSchreiben->text(), u"Écrire"_s);
        QCOMPARE(f.ui()->BtnLesen->text(), u"Lesen"_s);
        QCOMPARE(rs("unit1.rsusb_getrennt"), u"USB Getrennt"_s);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB Getrennt"_s);
        // The French catalogue lacks unit1.rsname, so the title returns to the German name.
        QCOMPARE(form->windowTitle(), u"Tavix-2x Analog"_s + Version);
    }

    // Qt's own texts follow the language chosen: its standard buttons, and
    // the system's reasons inside our messages. A language Qt has no
    // catalogue for shows them in English.
    void qtTextsFollowTheLanguage()
    {
        WindowFixture f;
        copyShippedCatalogues(f);
        writeCatalogue(f, u"Tavix-2xAnalog.sv.po"_s, catalogue({}));
        // A folder named like a data file makes SaveAs fail with the system's reason for that
        // failure.
        QVERIFY(QDir(f.dir.path()).mkdir(u"ordner.qob"_s));
        TForm1 *form = f.start();
        QStringList messages;
        // Messages are collected instead of shown, so no modal box stops the loop.
        form->setPrompts({.showMessage = [&messages](const QString &text) { messages << text; }});
        QCOMPARE(entries(f.ui()->Sprachwahl).last(), u"sv - Swedish"_s);

        // Goes German, English, French, back to German to show that Qt's texts return as well, and
        // finally to the Swedish entry.
        const struct
        {
            int entry;
            QString cancel;
            // The text expected in the message from the third line on.
            QString reason; // of saving onto a folder
        } steps[] = {
            {0, u"Abbrechen"_s, u"die zu öffnende Datei ist ein Verzeichnis"_s},
            {1, u"Cancel"_s, u"file to open is a directory"_s},
            {2, u"Annuler"_s, u"le fichier à ouvrir est un répertoire"_s},
            {0, u"Abbrechen"_s, u"die zu öffnende Datei ist ein Verzeichnis"_s},
            {3, u"Cancel"_s, u"file to open is a directory"_s},
        };
        for (const auto &step : steps) {
            choose(f.ui()->Sprachwahl, step.entry);
            const QString language = f.ui()->Sprachwahl->currentText();
            QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Cancel);
            QVERIFY2(box.button(QMessageBox::Cancel)->text() == step.cancel,
                     qPrintable(language + u": "_s + box.button(QMessageBox::Cancel)->text()));
            messages.clear();
            // Each step has to produce exactly one message, whose system reason is checked below.
            form->SaveAs(f.dir.filePath(u"ordner.qob"_s));
            QCOMPARE(messages.size(), 1);
#ifndef Q_OS_WIN // Windows words this error itself ("Access denied."), in the system's language
            // section(u'\n', 2) takes the message from its third line to the end.
            QVERIFY2(messages.first().section(u'\n', 2) == step.reason, qPrintable(language + u": "_s + messages.first()));
#endif
        }
    }

    // The German catalogue over the German texts changes nothing, and the
    // switch leaves the windows alone; one that words a text otherwise is
    // applied as any other language.
    void aGermanCatalogueApplies()
    {
        WindowFixture f;
        copyShippedCatalogues(f);
        // The shipped German catalogue is edited in the scratch copy only, so the source tree
        // stays as it is.
        const QString path = f.dir.filePath(u"languages/Tavix-2xAnalog.de.po"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray po = file.readAll();
        file.close();
        const QByteArray read = "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"Lesen\"\n";
        const QByteArray unplugged = "msgid \"USB Getrennt\"\nmsgstr \"USB Getrennt\"\n";
        // Checks that both identity entries exist before replacing them; otherwise replace would
        // change nothing and the test would fail for another reason.
        QVERIFY(po.contains(read) && po.contains(unplugged));
        po.replace(read, "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"Vom Gerät lesen\"\n");
        po.replace(unplugged, "msgid \"USB Getrennt\"\nmsgstr \"Kein Gerät\"\n");
        // Truncate discards the old contents, and comparing the byte count catches a short write.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(po) == po.size());
        file.close();

        TForm1 *form = f.start();
        // If choosing German kept the windows' own texts instead of applying the catalogue, the
        // edited wording would not appear.
        choose(f.ui()->Sprachwahl, 0);
        QCOMPARE(f.ui()->Sprachwahl->currentText(), u"de - German"_s); // the entries are named in English
        QCOMPARE(f.ui()->BtnLesen->text(), u"Vom Gerät lesen"_s);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"Kein Gerät"_s);
    }

    // Qt's catalogues in "translations" beside the program come before
    // Qt's own folder; that is where the Windows installer puts them.
    void qtCatalogueBesideTheProgramComesFirst()
    {
        WindowFixture f;
        copyShippedCatalogues(f);
        // The French Qt catalogue is copied under the German name, so a French Cancel text proves
        // the copy next to the program is loaded instead of Qt's own German file.
        const QString french = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(u"qtbase_fr.qm"_s);
        // Stops with a hint when the system lacks Qt's catalogues, since the test cannot be built
        // without them.
        QVERIFY2(QFile::exists(french), qPrintable(french + u" is missing: install Qt's catalogues (qt6-translations-l10n)"_s));
        QVERIFY(QDir(f.dir.path()).mkdir(u"translations"_s));
        QVERIFY(QFile::copy(french, f.dir.filePath(u"translations/qtbase_de.qm"_s)));
        f.start();
        choose(f.ui()->Sprachwahl, 0);
        QCOMPARE(f.ui()->Sprachwahl->currentText(), u"de - German"_s);
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Annuler"_s);
    }

    void switchKeepsTheSourceSelections()
    {
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.de.po"_s, catalogue({}));
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s,
                       catalogue({{"unit1.rsquellelf", "LF", "Cond"}, {"unit1.rsquelletemp", "Temperatur", "Temp"},
                                  {"unit1.rsprftc", "0 bis 100°C", "0 to 100 °C"}, {"unit1.rsprf1", "0 bis ", "0 to "}}));
        f.start();
        Ui::TForm1 *ui = f.ui();
        choose(ui->CB_analog1_quelle, 0);
        choose(ui->CB_analog2_quelle, 1);

        choose(ui->Sprachwahl, 1);
        // Both combo boxes are refilled in the new language, and each keeps the index chosen
        // before the switch.
        for (QComboBox *box : {ui->CB_analog1_quelle, ui->CB_analog2_quelle})
            QCOMPARE(entries(box), (QStringList{u"Cond"_s, u"Temp"_s}));
        QCOMPARE(ui->CB_analog1_quelle->currentIndex(), 0);
        QCOMPARE(ui->CB_analog2_quelle->currentIndex(), 1);
        QCOMPARE(ui->CB_analog2_quelle->currentText(), u"Temp"_s);
        // The conductivity label is built from the "0 to " prefix plus its range, while the
        // temperature label takes the whole rsprftc text.
        QCOMPARE(ui->LabelAnalog1Scale->text(), u"0 to 5.000µS"_s);
        QCOMPARE(ui->LabelAnalog2Scale->text(), u"0 to 100 °C"_s);
        // Switching must not stop the live polling started with the windows.
        QVERIFY(f.form1()->livePolling()); // choosing a language does not stop it
    }

    // A damaged catalogue is used as far as it is sound; nothing crashes.
    void malformedCatalogues_data()
    {
        // Each row gives the bytes of the English catalogue and the texts expected on the
        // Schreiben and Lesen buttons after English is chosen.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("read");
        const QByteArray sound = catalogue({{"TForm1", "Schreiben", "Write"}});
        // The file ends inside a quoted string, and the sound entry before it is still used.
        QTest::newRow("truncated") << sound + "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"Re" << u"Write"_s << u"Lesen"_s;
        QTest::newRow("bad escape") << sound + "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"R\\e\"\n" << u"Write"_s
                                    << u"Lesen"_s;
        // A syntax fault at the top leaves even the sound entry after it unused, so nothing is
        // translated.
        QTest::newRow("fault before a good entry")
            << QByteArray("msgid \"x\" ?\nmsgstr \"y\"\n") + sound << u"Schreiben"_s << u"Lesen"_s;
        // Bytes that are not PO text at all; no entry is used.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << u"Schreiben"_s << u"Lesen"_s;
        QTest::newRow("empty") << QByteArray() << u"Schreiben"_s << u"Lesen"_s;
    }

    void malformedCatalogues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, write);
        QFETCH(QString, read);
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.de.po"_s, catalogue({}));
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s, text);
        TForm1 *form = f.start();
        choose(f.ui()->Sprachwahl, 1);
        // The entry counts as chosen even when its catalogue gave nothing usable.
        QCOMPARE(form->languageIndex(), 1);
        QCOMPARE(f.ui()->BtnSchreiben->text(), write);
        QCOMPARE(f.ui()->BtnLesen->text(), read);
    }

    void entryWithoutSeparatorIsRefused()
    {
        WindowFixture f;
        writeCatalogue(f, u"Tavix-2xAnalog.en.po"_s, catalogue({{"unit1.rsname", "Tavix-2x Analog", "Tavix EN"}}));
        TForm1 *form = f.start();
        QComboBox *box = f.ui()->Sprachwahl;
        // An item without the " - " separator, so no code can be read from it.
        box->addItem(u"fr-French"_s);

        QString shown;
        // choose opens a modal message box with its own event loop. A zero timer queued beforehand
        // fires inside that loop, reads the text and accepts the box so choose can return.
        QTimer::singleShot(0, this, [&shown] {
            if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = message->text();
                message->accept();
            }
        });
        choose(box, 1);
        QCOMPARE(shown, u"Language items are not properly formatted"_s);
        // The refused entry leaves the index, title and resource strings of the English language
        // chosen at start.
        QCOMPARE(form->languageIndex(), 0);
        QCOMPARE(form->windowTitle(), u"Tavix EN"_s + Version);
        QCOMPARE(rs("unit1.rsname"), u"Tavix EN"_s);
    }

    // English, French and back to German: every text of the five windows,
    // those the program set at run time included, is as it was.
    void switchingBackRestoresEveryText()
    {
        WindowFixture f;
        copyShippedCatalogues(f);
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QCOMPARE(entries(ui->Sprachwahl), (QStringList{u"de - German"_s, u"en - English"_s, u"fr - French"_s}));

        // Texts the program sets: connection, live values, a transfer that
        // timed out, a calculation, the scale labels.
        f.device.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB Verbunden"_s, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(ui->TempLabel->text() != u"n/a"_s, 5000);
        // Polling is stopped so the live values cannot change between the snapshots.
        form->StopLivePolling();
        choose(ui->CB_analog1_quelle, 1);
        choose(ui->CB_analog2_quelle, 0);
        // The next read gets no answer, so the progress window ends on the timeout text.
        f.device.setFault(tavix::device::SimulatedTransmitter::Fault::NoAnswer);
        ui->BtnLesen->click();
        TForm2 *progress = f.windows->form2();
        QVERIFY(progress->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(progress->findChild<QLabel *>(u"Label1"_s)->text(), rs("unit2.rstimeout"), 5000);
        // Clicking these buttons of the fifth window's companion form fills texts computed at run
        // time, so they enter the snapshot too.
        for (const char *key : {"Button4", "Button7", "Button12"})
            f.windows->form4()->findChild<QPushButton *>(QLatin1String(key))->click();
        // This German snapshot is what the final switch back must reproduce exactly.
        const QMap<QString, QString> german = allTexts(f);
        const QList<QLabel *> liveLabels{ui->TempLabel, ui->OhmLabel, ui->LFLabelKomp, ui->LFLabelUnKomp,
                                         ui->LabelZKLive, ui->LastRecv};
        QStringList liveTexts;
        for (const QLabel *label : liveLabels)
            liveTexts.append(label->text());

        choose(ui->Sprachwahl, 1);
        QCOMPARE(form->languageIndex(), 1);
        QCOMPARE(ui->BtnSchreiben->text(), u"Write"_s);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB connected"_s);
        QCOMPARE(progress->findChild<QLabel *>(u"Label1"_s)->text(), u"Timed out. Connection problem."_s);
        QCOMPARE(ui->LabelAnalog1Scale->text(), u"0 to 100°C"_s);
        QCOMPARE(ui->LabelAnalog2Scale->text(), u"0 to 5.000µS"_s);
        QCOMPARE(ui->CB_analog1_quelle->currentText(), u"Temperature"_s);
        QCOMPARE(ui->VersionLabel->text(), u"Version: 1.0.0.8"_s);
        QCOMPARE(form->windowTitle(), u"Tavix-2x Analog"_s + Version);
        QCOMPARE(f.windows->form3()->findChild<QLabel *>(u"Label1"_s)->text().section(u'\n', 0, 0), u"Attention,"_s);
        // The live labels hold measured values, which a language switch leaves unchanged.
        for (qsizetype i = 0; i < liveLabels.size(); ++i)
            QCOMPARE(liveLabels[i]->text(), liveTexts[i]);

        choose(ui->Sprachwahl, 2);
        QCOMPARE(ui->BtnSchreiben->text(), u"Écrire"_s);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB connecté"_s);

        choose(ui->Sprachwahl, 0);
        // An empty list of differences means every key has its German text again and no new key
        // appeared.
        const QString changed = differences(german, allTexts(f));
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
    }

    void shippedCataloguesPassMsgfmt()
    {
        // The test is skipped rather than failed when GNU gettext's msgfmt is not on the PATH.
        const QString msgfmt = QStandardPaths::findExecutable(u"msgfmt"_s);
        if (msgfmt.isEmpty())
            QSKIP("msgfmt (GNU gettext) is not installed; the catalogues were not checked with it");
        const QStringList files = shippedCatalogues();
        // An empty list would let the loop pass without checking anything.
        QVERIFY(!files.isEmpty());
        QTemporaryDir output;
        for (const QString &file : files) {
            QProcess process;
            // The compiled output goes to one scratch file that is overwritten for each catalogue.
            // Only the exit code and the error text matter.
            process.start(msgfmt, {u"--check"_s, u"-o"_s, output.filePath(u"out.mo"_s), file});
            QVERIFY(process.waitForFinished(30000));
            QVERIFY2(process.exitCode() == 0, qPrintable(file + u'\n' + QString::fromLocal8Bit(process.readAllStandardError())));
        }
    }

    // Every resource string and every form text of the five windows has a
    // translation in every shipped catalogue; a text added later without one
    // is listed, ready to be translated.
    void shippedCataloguesAreComplete()
    {
        // Records each text the windows ask to have translated whose context starts with "TForm",
        // while the translator is installed during one start of the windows.
        RecordingTranslator recorder([](QByteArrayView context) { return context.startsWith("TForm"); });
        QCoreApplication::installTranslator(&recorder);
        {
            WindowFixture f;
            f.start();
        }
        QCoreApplication::removeTranslator(&recorder);
        // Guards the recording itself, since an empty record would let every catalogue pass.
        QVERIFY(recorder.texts.contains({u"TForm1"_s, u"Schreiben"_s}));

        const QStringList files = shippedCatalogues();
        QStringList codes;
        for (const QString &file : files)
            codes.append(tavix::i18n::catalogueCode(file, Program));
        // The order and the set of codes are fixed, so a catalogue added or removed shows up here
        // first.
        QCOMPARE(codes, (QStringList{u"de"_s, u"en"_s, u"fr"_s}));
        for (const QString &file : files) {
            const tavix::i18n::PoCatalogue po = tavix::i18n::readPoFile(file);
            QVERIFY2(po.isComplete(), qPrintable(file + u": "_s + po.error));
            QHash<QString, QString> byKey;                          // resource key -> msgid
            for (const tavix::i18n::PoEntry &entry : po.entries) {
                // Header, fuzzy and untranslated entries supply no key, matching what the switch
                // ignores.
                if (entry.isHeader() || entry.isFuzzy() || entry.translation().isEmpty())
                    continue;
                if (entry.hasContext)
                    byKey.insert(entry.context.toLower(), entry.id);
                // Entries may be keyed by "#:" references instead of msgctxt, as in
                // missingEntriesStayGerman, so both are collected, lower-cased.
                for (const QString &reference : entry.references)
                    byKey.insert(reference.toLower(), entry.id);
            }

            QStringList missing = untranslatedFormTexts(po, recorder.texts);
            for (const tavix::i18n::MessageDefinition &definition : tavix::i18n::messageDefinitions()) {
                const QString key = QString::fromLatin1(definition.key);
                const QString german = QString::fromUtf8(definition.german);
                // value() is empty for an absent key, so a message is listed both when it is
                // missing and when its msgid no longer matches the current German text.
                if (byKey.value(key) != german)
                    missing.append(u"msgctxt \"%1\"\nmsgid %2\nmsgstr \"\""_s.arg(key, poString(german)));
            }
            // Sorting keeps the report in the same order from run to run.
            missing.sort();
            QVERIFY2(missing.isEmpty(), qPrintable(file + u" lacks:\n"_s + missing.join(u"\n\n"_s)));
        }
    }

    // The German texts are the product's own: the German catalogue gives
    // every text back exactly as it is.
    void germanCatalogueKeepsTheGermanTexts()
    {
        // Picks the German file from the shipped list; an empty result means none was found.
        const QString file = tavix::i18n::catalogueFor(shippedCatalogues(), Program, u"de"_s);
        QVERIFY(!file.isEmpty());
        const tavix::i18n::PoCatalogue po = tavix::i18n::readPoFile(file);
        QVERIFY(po.isComplete());
        for (const tavix::i18n::PoEntry &entry : po.entries) {
            // The header has no German source text to keep, so it is skipped.
            if (!entry.isHeader())
                QCOMPARE(entry.translation(), entry.id);
        }
    }
};

// Creates the application object and runs the test slots, with cleanup after each one.
QTEST_MAIN(TstLanguageSwitch)
#include "tst_languageswitch.moc"
