// The INI document: what it reads, and that updating a key leaves every other
// byte of the file as it was.

#include "configfile/inidocument.h"

#include <QTest>

using tavix::configfile::IniDocument;

// Checks IniDocument alone, without any widgets.
class TestIniDocument : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");

        // Section and key default to Device and ZKabw, so most rows give only the text and the
        // expected result.
        const auto row = [](const char *name, const QByteArray &text, bool found, const char *value,
                            const char *section = "Device", const char *key = "ZKabw") {
            QTest::newRow(name) << text << QString::fromLatin1(section) << QString::fromLatin1(key) << found
                                << QString::fromUtf8(value);
        };
        row("names without regard to case", "[device]\nZKABW=1,5\n", true, "1,5");
        row("blanks around names and value", "[ Device ]\n  ZKabw = 1,5 \n", true, "1,5");
        row("CR LF", "[Device]\r\nZKabw=2\r\n", true, "2");
        // A CR alone also ends a line.
        row("CR alone", "[Device]\rZKabw=2\r", true, "2");
        row("no line end at the end", "[Device]\nZKabw=2", true, "2");
        // A UTF-8 byte order mark at the start is skipped before the first section.
        row("byte order mark", "\xEF\xBB\xBF[Device]\nZKabw=2\n", true, "2");
        row("empty value", "[Device]\nZKabw=\n", true, "");
        row("value holding =", "[Prog]\nType=a=b\n", true, "a=b", "Prog", "Type");
        // With a key twice in a section, the first one is read.
        row("first of duplicate keys", "[Device]\nZKabw=1\nZKabw=2\n", true, "1");
        // The first [Device] lacks ZKabw, so the later [device] is searched as well.
        row("duplicate section searched too", "[Device]\nA=1\n[LED]\n[device]\nZKabw=2\n", true, "2");
        row("line without = is skipped", "[Device]\nZKabw\nZKabw=3\n", true, "3");
        // Lines starting with ';' or '#' are comments, so no key is found.
        row("comments are not keys", "[Device]\n;ZKabw=1\n#ZKabw=2\n", false, "");
        row("key of another section", "[LED]\nZKabw=2\n[Device]\n", false, "");
        row("key above every section", "ZKabw=2\n[Device]\n", false, "");
        // A line of bytes that are not UTF-8 does not stop the lines after it from being read.
        row("bytes that are not UTF-8", "[Device]\n\xff\xfe=\xe4\nZKabw=2\n", true, "2");
        row("empty text", QByteArray(), false, "");
    }

    void lookup()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, value);

        // No value means the key was not found, which differs from an empty value.
        const std::optional<QString> read = IniDocument::fromBytes(text).value(section, key);
        QCOMPARE(read.has_value(), found);
        if (found)
            QCOMPARE(*read, value);
    }

    void updateKeepsEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("after");

        // The key is matched without regard to case and rewritten with the spelling given to
        // setValue, "ZKabw".
        QTest::newRow("in place, comments and foreign keys kept")
            << QByteArray("; notes\n[Device]\nFoo=bar\nzkabw=1\n# end\n[Other]\nX=1\n") << "Device"
            << QByteArray("; notes\n[Device]\nFoo=bar\nZKabw=2\n# end\n[Other]\nX=1\n");
        QTest::newRow("CR LF kept")
            << QByteArray("[Device]\r\nZKabw=1\r\nFoo=bar\r\n") << "Device"
            << QByteArray("[Device]\r\nZKabw=2\r\nFoo=bar\r\n");
        QTest::newRow("mixed line ends kept")
            << QByteArray("[Device]\r\nZKabw=1\nFoo=bar\r\n") << "Device"
            << QByteArray("[Device]\r\nZKabw=2\nFoo=bar\r\n");
        // A new key goes after the section's last key, before the blank line and comment, and
        // takes the file's CR LF.
        QTest::newRow("new key after the section's last key, with the file's line end")
            << QByteArray("[Device]\r\nFoo=bar\r\n\r\n; next\r\n[LED]\r\n") << "Device"
            << QByteArray("[Device]\r\nFoo=bar\r\nZKabw=2\r\n\r\n; next\r\n[LED]\r\n");
        QTest::newRow("new key in an empty section")
            << QByteArray("[Device]\n[LED]\n") << "Device"
            << QByteArray("[Device]\nZKabw=2\n[LED]\n");
        // A text without a final line end gets one, then one empty line before the new section.
        QTest::newRow("new section one empty line after the text")
            << QByteArray("[Other]\nX=1") << "Device"
            << QByteArray("[Other]\nX=1\n\n[Device]\nZKabw=2\n");
        // The text already ends with an empty line, so no further one is added before the new
        // section.
        QTest::newRow("no second empty line")
            << QByteArray("[Other]\r\nX=1\r\n\r\n") << "Device"
            << QByteArray("[Other]\r\nX=1\r\n\r\n[Device]\r\nZKabw=2\r\n");
        // Only the first of two equal keys is updated.
        QTest::newRow("first of duplicate keys, the second left")
            << QByteArray("[Device]\nZKabw=1\n[Device]\nZKabw=5\n") << "Device"
            << QByteArray("[Device]\nZKabw=2\n[Device]\nZKabw=5\n");
        QTest::newRow("byte order mark kept")
            << QByteArray("\xEF\xBB\xBF[Device]\nZKabw=1\n") << "Device"
            << QByteArray("\xEF\xBB\xBF[Device]\nZKabw=2\n");
        // A key above every section belongs to no section, so [Device] gets a new key.
        QTest::newRow("key above every section is not the section's")
            << QByteArray("ZKabw=1\n[Device]\nA=1\n") << "Device"
            << QByteArray("ZKabw=1\n[Device]\nA=1\nZKabw=2\n");
    }

    void updateKeepsEverythingElse()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QByteArray, after);

        IniDocument document = IniDocument::fromBytes(before);
        document.setValue(section, QStringLiteral("ZKabw"), QStringLiteral("2"));
        QCOMPARE(document.toBytes(), after);
        // Read back under a lowercase name, which matches without regard to case.
        QCOMPARE(document.value(section, u"zkabw"), std::optional<QString>(QStringLiteral("2")));
    }

    void newDocumentKeepsTheOrderOfWriting()
    {
        // A new document is given the line end to write with.
        IniDocument document(QByteArrayLiteral("\r\n"));
        document.setValue(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
        document.setValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
        document.setValue(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3"));
        // Sections appear in the order of their first write, and z joins y in [B].
        QCOMPARE(document.toBytes(), QByteArray("[B]\r\ny=2\r\nz=3\r\n\r\n[A]\r\nx=1\r\n"));
    }
};

// No QApplication is needed, so the appless main suffices.
QTEST_APPLESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
