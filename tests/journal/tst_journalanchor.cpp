// The journal's place printed on a record, and the check of a journal
// against it: a journal rewritten with every hash recomputed passes its own
// check of the chain but not the paper's hash.

#include "journalfixture.h"

#include "journal/journalanchor.h"

#include <QTest>

using namespace Qt::StringLiterals;
using journal::AnchorCheck;
using journal::PrintedAnchor;

// Registering these types lets the data rows carry them through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<PrintedAnchor>)
Q_DECLARE_METATYPE(AnchorCheck::Kind)

namespace {

// Rewrites the file from line `from` (1-based) on: `edit` changes an entry,
// then every line after it gets the hash of the line before, as a forger
// with the program's format would do.
void rewrite(JournalFixture &f, int from, const std::function<void(journal::JournalEntry &)> &edit)
{
    QList<QByteArray> lines = f.lines();
    for (qsizetype i = from - 1; i < lines.size(); ++i) {
        // Each line is parsed back into an entry and written out again with entryLine, so even
        // untouched fields come out in the program's own format.
        journal::JournalEntry e = *journal::parseEntryLine(lines[i]).entry;
        if (i == from - 1)
            edit(e);
        else
            e.previousHash = sha256Hex(lines[i - 1]);
        lines[i] = journal::entryLine(e);
    }
    QVERIFY(f.write(lines.join('\n') + '\n'));
}

// The printed entry's time as the window shows times.
QString printedTime()
{
    // Entry 4 is the one printed in aJournalAgainstThePaper, so the expected texts embed its time
    // as displayTime formats it.
    return journal::displayTime(sampleEntry(4).time);
}

} // namespace

class TestJournalAnchor : public QObject
{
    Q_OBJECT

private slots:
    void whatIsTypedFromThePaper_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<PrintedAnchor>>("expected");
        // Sixteen hex digits, the length anchorText prints (see the left(16) below).
        const QByteArray hash = "9f3a1c0b7d2e4f61";
        QTest::newRow("as printed") << u"Journal: Eintrag 1234 · 9f3a1c0b7d2e4f61"_s << std::optional(PrintedAnchor{1234, hash});
        // Upper-case hex is accepted and compared against the lower-case hash. With no "Eintrag"
        // word, the number stays empty.
        QTest::newRow("upper case, no number") << u"9F3A1C0B7D2E4F61"_s << std::optional(PrintedAnchor{std::nullopt, hash});
        // A file name in front and an ellipsis after the hash must not stop the number 5 and the
        // hash from being found.
        QTest::newRow("a later file") << u"journal.2.jsonl, Eintrag 5 · 9f3a1c0b7d2e4f61…"_s
                                      << std::optional(PrintedAnchor{5, hash});
        // All 64 hex digits are kept as they are, and "Entry" counts as the number word too.
        QTest::newRow("the whole hash") << u"Entry 7 ·"_s + QString::fromLatin1(hash.repeated(4))
                                        << std::optional(PrintedAnchor{7, hash.repeated(4)});
        // Fifteen digits and a non-hex 'g' are both rejected, with no partial result.
        QTest::newRow("a digit short") << u"Eintrag 12 · 9f3a1c0b7d2e4f6"_s << std::optional<PrintedAnchor>();
        QTest::newRow("not hex") << u"Eintrag 12 · 9f3a1c0b7d2e4f6g"_s << std::optional<PrintedAnchor>();
        QTest::newRow("empty") << QString() << std::optional<PrintedAnchor>();
    }

    void whatIsTypedFromThePaper()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<PrintedAnchor>, expected);
        QCOMPARE(journal::parsePrintedAnchor(typed), expected);
    }

    void thePrintedPlace()
    {
        JournalFixture f;
        journal::Journal j(f.path());
        j.open();
        // A journal with no entries yet gets its own text instead of a number and hash.
        QCOMPARE(journal::anchorText(journal::anchorOf(j)), u"noch kein Eintrag"_s);
        for (int n = 1; n <= 3; ++n)
            QVERIFY(j.append(sampleEntry(n)).written);
        // The newest line as it lies in the file, hashed here on its own.
        const QByteArray last = f.lines().last();
        // Expected for three entries: "Eintrag 3 · " followed by the first 16 hex digits of the
        // SHA-256 of the third line.
        const QString expected = u"Eintrag 3 · "_s + QString::fromLatin1(sha256Hex(last).left(16));
        QCOMPARE(journal::anchorText(journal::anchorOf(j)), expected);
        // The same read back by another program run.
        journal::Journal again(f.path());
        again.open();
        QCOMPARE(journal::anchorText(journal::anchorOf(again)), expected);
    }

    void aJournalAgainstThePaper_data()
    {
        // The value picks the branch of the switch in aJournalAgainstThePaper.
        QTest::addColumn<int>("tamper");
        QTest::addColumn<bool>("ownCheckIntact");
        QTest::addColumn<AnchorCheck::Kind>("kind");
        QTest::addColumn<QString>("text");
        // 6 entries, entry 4 printed; then:
        QTest::newRow("untouched") << 0 << true << AnchorCheck::Kind::Held
                                   << u"Gedruckter Stand: Das Journal enthält Eintrag 4 vom "_s + printedTime() + u" mit diesem Hash, und die Kette ist bis zu ihm ungebrochen."_s;
        QTest::newRow("rewritten before it, hashes recomputed")
            << 1 << true << AnchorCheck::Kind::NotHeld << u"Gedruckter Stand: Keine Zeile des Journals hat den Hash %1. Das Journal wurde nach dem Druck umgeschrieben, oder der Ausdruck gehört zu einem anderen Journal. Eintrag 4 hat jetzt den Hash %2."_s;
        // An empty text means only the kind is compared.
        QTest::newRow("the printed entry rewritten") << 2 << true << AnchorCheck::Kind::NotHeld << QString();
        QTest::newRow("rewritten after it") << 3 << true << AnchorCheck::Kind::Held << QString();
        QTest::newRow("edited before it, chain broken") << 4 << false << AnchorCheck::Kind::HeldBroken
                                                        << u"Gedruckter Stand: Das Journal enthält Eintrag 4 vom "_s + printedTime() + u" mit diesem Hash, aber die Kette ist vor ihm unterbrochen. "_s;
        QTest::newRow("another journal") << 5 << true << AnchorCheck::Kind::NotHeld << QString();
    }

    void aJournalAgainstThePaper()
    {
        QFETCH(int, tamper);
        QFETCH(bool, ownCheckIntact);
        QFETCH(AnchorCheck::Kind, kind);
        QFETCH(QString, text);
        JournalFixture f;
        QString printedText;
        {
            journal::Journal j(f.path());
            j.open();
            for (int n = 1; n <= 4; ++n)
                QVERIFY(j.append(sampleEntry(n)).written);
            // The anchor is taken after entry 4, and entries 5 and 6 follow. The paper thus names
            // an entry that is no longer the newest.
            printedText = u"Journal: "_s + journal::anchorText(journal::anchorOf(j));
            for (int n = 5; n <= 6; ++n)
                QVERIFY(j.append(sampleEntry(n)).written);
        }
        // Index 3 is the fourth line, hashed here independently of the parser.
        const QByteArray printedHash = sha256Hex(f.lines().at(3)).left(16);
        const auto otherUser = [](journal::JournalEntry &e) { e.user = u"jemand"_s; };
        switch (tamper) {
        case 1: rewrite(f, 2, otherUser); break;
        case 2: rewrite(f, 4, otherUser); break;
        case 3: rewrite(f, 5, otherUser); break;
        case 4: {
            QList<QByteArray> lines = f.lines();
            lines[1].replace("techniker", "technikex");
            QVERIFY(f.write(lines.join('\n') + '\n'));
            break;
        }
        case 5: {
            // With the file removed, the other journal starts a chain of its own at the same path.
            QVERIFY(QFile::remove(f.path()));
            journal::Journal other(f.path());
            other.open();
            for (int n = 2; n <= 7; ++n)
                QVERIFY(other.append(sampleEntry(n)).written);
            break;
        }
        default: break;
        }

        journal::Journal j(f.path());
        QCOMPARE(j.open().intact(), ownCheckIntact);
        const std::optional<PrintedAnchor> printed = journal::parsePrintedAnchor(printedText);
        QVERIFY(printed);
        QCOMPARE(printed->hash, printedHash);
        const AnchorCheck check = journal::checkAnchor(j, *printed);
        QCOMPARE(check.kind, kind);
        if (tamper == 1)
            text = text.arg(QString::fromLatin1(printedHash), QString::fromLatin1(sha256Hex(f.lines().at(3)).left(16)));
        if (!text.isEmpty())
            QVERIFY2(check.text().startsWith(text), qPrintable(check.text()));
    }
};

QTEST_GUILESS_MAIN(TestJournalAnchor)
#include "tst_journalanchor.moc"
