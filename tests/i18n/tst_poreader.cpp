// The PO catalogue reader and the tables a catalogue gives.

#include "i18n/poreader.h"
#include "i18n/translationtables.h"

#include <QTest>

using namespace tavix::i18n;
using namespace Qt::StringLiterals;

namespace {

const QByteArray Header = "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// "context|id=translation" of every entry after the header, fuzzy marked.
QStringList summary(const PoCatalogue &catalogue)
{
    // One text per entry, so that each row can state its whole expected result as a short list.
    QStringList lines;
    for (const PoEntry &entry : catalogue.entries) {
        // The header entry is left out, so that no expected list has to mention it.
        if (entry.isHeader())
            continue;
        // The context and its '|' are written only when hasContext is set. An entry without
        // msgctxt gives "id=translation".
        QString line = entry.hasContext ? entry.context + QLatin1Char('|') : QString();
        // Plural translations are joined with '/'. For example, msgstr[0] "file" and msgstr[1]
        // "files" give "Datei=file/files".
        line += entry.id + QLatin1Char('=') + entry.translations.join(QLatin1Char('/'));
        if (entry.isFuzzy())
            line += QStringLiteral(" (fuzzy)");
        lines.append(line);
    }
    return lines;
}

} // namespace

class TstPoReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs the raw bytes of a catalogue with the summary that reading them must give.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("context and plain entry")
            << Header + "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"Read\"\n\nmsgid \"a\"\nmsgstr \"b\"\n"
            << QStringList{u"TForm1|Lesen=Read"_s, u"a=b"_s};
        // Adjacent quoted strings are joined into one text. Leading blanks and a blank after the
        // closing quote on a continuation line are accepted. The \n escape becomes a real line
        // break.
        QTest::newRow("strings continued over lines")
            << Header + "msgid \"\"\n\"Achtung,\\n\"\n\"zwei\"\nmsgstr \"\"\n  \"Attention,\\n\" \n\"two\"\n"
            << QStringList{u"Achtung,\nzwei=Attention,\ntwo"_s};
        // \101 is octal for 'A' and \x42 is hex for 'B'. The trailing \0 yields a NUL that stays
        // in the text, so the expected value appends it as QChar(0).
        QTest::newRow("C escapes")
            << Header + "msgid \"e\"\nmsgstr \"\\t\\\"q\\\" \\\\ \\r\\a\\b\\f\\v\\'\\? \\101\\x42\\0\"\n"
            << QStringList{QStringLiteral("e=\t\"q\" \\ \r\a\b\f\v'? AB") + QChar(0)};
        // Non-ASCII UTF-8 and a blank just before the closing quote are both kept in the text.
        QTest::newRow("UTF-8 text and a blank at the end")
            << Header + "msgid \"Schließen \"\nmsgstr \"Fermer \u00e0 \"\n"
            << QStringList{QStringLiteral("Schließen =Fermer à ")};
        // A "#," line belongs to the entry that follows it. Only the first entry lists fuzzy; the
        // second lists just c-format and is not marked.
        QTest::newRow("fuzzy flag kept with the entry")
            << Header + "#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"b\"\n#, c-format\nmsgid \"c\"\nmsgstr \"d\"\n"
            << QStringList{u"a=b (fuzzy)"_s, u"c=d"_s};
        QTest::newRow("plural forms")
            << Header + "msgid \"Datei\"\nmsgid_plural \"Dateien\"\nmsgstr[0] \"file\"\nmsgstr[1] \"files\"\n"
            << QStringList{u"Datei=file/files"_s};
        // The byte order mark, CR LF line ends, the translator, extracted and previous-msgid
        // comments, and the "#~" obsolete entry all leave only "a=b".
        QTest::newRow("CRLF, byte order mark, comments and obsolete entries")
            << QByteArray("\xEF\xBB\xBF") + Header + "# translator\r\n#. extracted\r\n#| msgid \"old\"\r\n"
                   "msgid \"a\"\r\nmsgstr \"b\"\r\n\r\n#~ msgid \"gone\"\r\n#~ msgstr \"weg\"\r\n"
            << QStringList{u"a=b"_s};
        // This header's msgstr sits on a single line. Its charset decides how the later bytes are
        // decoded, so the byte after "gr" reads as ü.
        QTest::newRow("Latin-1 catalogue")
            << QByteArray("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
                          "msgid \"gr\xFCn\"\nmsgstr \"vert\"\n")
            << QStringList{QStringLiteral("grün=vert")};
        // A catalogue without any header entry is still read in full.
        QTest::newRow("no header at all")
            << QByteArray("msgid \"a\"\nmsgstr \"b\"\n") << QStringList{u"a=b"_s};
    }

    void reads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        const PoCatalogue catalogue = readPo(text);
        // On failure the reader's own error text is printed.
        QVERIFY2(catalogue.isComplete(), qPrintable(catalogue.error));
        QCOMPARE(summary(catalogue), entries);
    }

    // "#:" lines are split at blanks. Several of them add up, in order, on the entry that follows.
    void referencesAndFlags()
    {
        const PoCatalogue catalogue = readPo(Header + "#: unit1.rsname src/a.cpp:12\n#: unit2.rstimeout\n"
                                                      "#, fuzzy\nmsgid \"x\"\nmsgstr \"y\"\n");
        // The header counts as an entry here, so the entry for "x" is at index 1.
        QCOMPARE(catalogue.entries.size(), 2);
        QCOMPARE(catalogue.entries[1].references,
                 (QStringList{u"unit1.rsname"_s, u"src/a.cpp:12"_s, u"unit2.rstimeout"_s}));
        QCOMPARE(catalogue.entries[1].flags, QStringList{u"fuzzy"_s});
    }

    // A fault stops the reading; what came before it is kept.
    void malformed_data()
    {
        // Each row gives the bytes, the entries that must survive the fault, and the 1-based line
        // the fault is reported on.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("line");

        const QByteArray good = Header + "msgid \"a\"\nmsgstr \"b\"\n\n"; // lines 1-7
        QTest::newRow("truncated after msgid") << good + "msgid \"c\"\n" << QStringList{u"a=b"_s} << 8;
        QTest::newRow("truncated inside a string") << good + "msgid \"c\"\nmsgstr \"d" << QStringList{u"a=b"_s} << 9;
        QTest::newRow("unknown escape") << good + "msgid \"c\"\nmsgstr \"\\q\"\n" << QStringList{u"a=b"_s} << 9;
        QTest::newRow("hex escape without digits") << good + "msgid \"c\"\nmsgstr \"\\x\"\n" << QStringList{u"a=b"_s} << 9;
        // Octal 777 is 511, which does not fit in one byte.
        QTest::newRow("octal escape beyond a byte") << good + "msgid \"c\"\nmsgstr \"\\777\"\n" << QStringList{u"a=b"_s} << 9;
        QTest::newRow("text after the string") << good + "msgid \"c\" x\nmsgstr \"d\"\n" << QStringList{u"a=b"_s} << 8;
        QTest::newRow("msgstr without msgid") << good + "msgstr \"d\"\n" << QStringList{u"a=b"_s} << 8;
        QTest::newRow("two msgid in a row") << good + "msgid \"c\"\nmsgid \"d\"\nmsgstr \"e\"\n" << QStringList{u"a=b"_s} << 9;
        QTest::newRow("plural index out of order")
            << good + "msgid \"c\"\nmsgid_plural \"cs\"\nmsgstr[1] \"d\"\n" << QStringList{u"a=b"_s} << 10;
        QTest::newRow("string with nothing before it") << good + "\"loose\"\n" << QStringList{u"a=b"_s} << 8;
        QTest::newRow("invalid UTF-8") << good + "msgid \"c\"\nmsgstr \"\xC3\x28\"\n" << QStringList{u"a=b"_s} << 8;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QStringList() << 1;
        QTest::newRow("compiled catalogue") << QByteArray("\xde\x12\x04\x95\0\0\0\0\x02\0\0\0", 12) << QStringList() << 1;
        QTest::newRow("unsupported charset")
            << QByteArray("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EBCDIC-XY\\n\"\nmsgid \"a\"\nmsgstr \"b\"\n")
            << QStringList() << 1;
    }

    void malformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, kept);
        QFETCH(int, line);
        const PoCatalogue catalogue = readPo(text);
        QVERIFY(!catalogue.isComplete());
        QCOMPARE(summary(catalogue), kept);
        // errorLine is 1-based, as the rows give it.
        QCOMPARE(catalogue.errorLine, line);
    }

    void unreadableFile()
    {
        // The path cannot be opened, so the result is incomplete and holds no entry.
        const PoCatalogue catalogue = readPoFile(u"/nonexistent/folder/x.po"_s);
        QVERIFY(!catalogue.isComplete());
        QVERIFY(catalogue.entries.isEmpty());
    }

    // Message entries and form texts from one catalogue, with duplicates, a fuzzy entry and an
    // empty translation mixed in.
    void tables()
    {
        const PoCatalogue catalogue = readPo(Header +
            "msgctxt \"unit1.rsName\"\nmsgid \"Tavix-2x Analog\"\nmsgstr \"by context\"\n"
            "#: unit1.rsname unit1.rsversion\nmsgid \"Version\"\nmsgstr \"by reference\"\n"
            "#: Unit1.RsLedGr\nmsgid \"LED grün\"\nmsgstr \"by a reference in mixed case\"\n"
            "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"Read\"\n"
            "msgctxt \"TForm1\"\nmsgid \"Lesen\"\nmsgstr \"second\"\n"
            "#, fuzzy\nmsgctxt \"TForm1\"\nmsgid \"Schreiben\"\nmsgstr \"Write\"\n"
            "msgctxt \"TForm1\"\nmsgid \"Drucken\"\nmsgstr \"\"\n"
            "msgctxt \"TForm1|Knopf\"\nmsgid \"Log\"\nmsgstr \"Journal\"\n");
        QVERIFY(catalogue.isComplete());
        const TranslationTables tables = translationTables(catalogue.entries);

        // The msgctxt "unit1.rsName" becomes the key "unit1.rsname" in lower case.
        QCOMPARE(tables.messages.value(u"unit1.rsname"_s), u"by context"_s);
        // Each name in a "#:" line becomes a key. "unit1.rsname" is also named by this entry's
        // reference, yet it keeps the text of its context entry, as checked above.
        QCOMPARE(tables.messages.value(u"unit1.rsversion"_s), u"by reference"_s);
        // A reference in mixed case is stored in lower case.
        QCOMPARE(tables.messages.value(u"unit1.rsledgr"_s), u"by a reference in mixed case"_s);
        // "TForm1"/"Lesen" occurs twice. The first translation, "Read", is kept and "second" is
        // not.
        QCOMPARE(tables.formTexts.value(formTextKey(u"TForm1", u"Lesen")), u"Read"_s);
        // A fuzzy entry gives no form text.
        QVERIFY(!tables.formTexts.contains(formTextKey(u"TForm1", u"Schreiben")));
        // An empty translation gives no form text.
        QVERIFY(!tables.formTexts.contains(formTextKey(u"TForm1", u"Drucken")));
        // A context containing '|' is used whole as the form part of the key.
        QCOMPARE(tables.formTexts.value(formTextKey(u"TForm1|Knopf", u"Log")), u"Journal"_s);
        // The context is not cut at '|' into a key of its own.
        QVERIFY(!tables.formTexts.contains(formTextKey(u"TForm1", u"Log")));
        // The header's empty id does not become a message key.
        QVERIFY(!tables.messages.contains(QString()));
    }
};

// No application object is made for these tests.
QTEST_APPLESS_MAIN(TstPoReader)
#include "tst_poreader.moc"
