/*
 * Tests the registry helpers: how a stored QVariant becomes an int, how a stored language index
 * maps to a list entry, and how StoredValues are read and the language index is written through a
 * SettingsOpener. The INI tests get their opener from opener(), which points at a file in the one
 * QTemporaryDir that the whole test object shares, so tests that must not see each other's values
 * use different file names. Outside Windows, one more test redirects the native store to scratch
 * folders and expects only the user's application key to be read and written.
 */
#include "app/registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace tavix;

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Created with the test object and deleted with it, so every INI file named through opener()
    // lives in this one folder for the whole run.
    QTemporaryDir m_dir;

    // The file need not exist; the tests rely on reading without creating it.
    SettingsOpener opener(const QString &name) const
    {
        return tavix::iniSettingsOpener(m_dir.filePath(name));
    }

private slots:
    // typedStore true stands for a store that keeps value types, false for an INI store that gives
    // text back. In the typed store only integers count, so "3" is refused there but accepted from
    // INI. INI text must be a plain decimal integer, so a word, a fraction, a leading blank or a
    // list gives no value.
    void integerValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("typedStore");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("result");
        QTest::newRow("dword") << QVariant(3) << true << true << 3;
        QTest::newRow("negative dword") << QVariant(-2) << true << true << -2;
        QTest::newRow("text in typed store") << QVariant(QStringLiteral("3")) << true << false << 0;
        QTest::newRow("text in ini store") << QVariant(QStringLiteral("3")) << false << true << 3;
        QTest::newRow("word text in ini") << QVariant(QStringLiteral("drei")) << false << false << 0;
        QTest::newRow("fraction in ini") << QVariant(QStringLiteral("3.5")) << false << false << 0;
        QTest::newRow("blank around") << QVariant(QStringLiteral(" 3")) << false << false << 0;
        // 1 << 40 is larger than any 32-bit int, so the row expects no value at all rather than a
        // cut-off one.
        QTest::newRow("too wide") << QVariant(qlonglong(1) << 40) << true << false << 0;
        QTest::newRow("binary") << QVariant(QByteArray("\x01\x02")) << true << false << 0;
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("1")}) << false << false << 0;
        QTest::newRow("absent") << QVariant() << true << false << 0;
    }

    void integerValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, typedStore);
        QFETCH(bool, present);
        QFETCH(int, result);
        const std::optional<int> read = registryInteger(value, typedStore);
        // present decides whether a value is expected; the value is compared only then, because
        // dereferencing an empty optional is undefined.
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, result);
    }

    // The rows expect lang back when 0 <= lang < entries, and -1 otherwise: with 3 entries, 2 is
    // the last valid index and 3 is one past it; with 0 entries even 0 is out of range.
    void languageEntryOfAStoredIndex_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("entry");
        QTest::newRow("first") << 0 << 3 << 0;
        QTest::newRow("last") << 2 << 3 << 2;
        QTest::newRow("one beyond the list") << 3 << 3 << -1;
        QTest::newRow("empty list") << 0 << 0 << -1;
        QTest::newRow("negative") << -1 << 3 << -1;
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << 3 << -1;
    }

    void languageEntryOfAStoredIndex()
    {
        QFETCH(int, lang);
        QFETCH(int, entries);
        QFETCH(int, entry);
        QCOMPARE(languageEntry(lang, entries), entry);
    }

    // Reading through an opener whose file does not exist gives neither value, and the file must
    // not be created as a side effect.
    void missingStoreGivesNothing()
    {
        const StoredValues values = readStoredValues(opener(QStringLiteral("none.ini")));
        QVERIFY(!values.lang);
        QVERIFY(!values.intern);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.ini"))));
    }

#ifndef Q_OS_WIN
    // QSettings::setPath moves the native store to scratch folders, but not
    // the registry on Windows; there tst_winregistry checks the real keys.
    void nativeStoreReadsOnlyTheUsersKey_data()
    {
        QTest::addColumn<bool>("systemScope");   // machine-wide, as HKEY_LOCAL_MACHINE
        QTest::addColumn<bool>("organisation");  // the organisation's defaults
        QTest::newRow("machine-wide key") << true << false;
        QTest::newRow("user's organisation defaults") << false << true;
        QTest::newRow("machine-wide organisation defaults") << true << true;
    }

    // intern and lang are written into each of the other three native locations, and
    // readStoredValues must see none of them.
    void nativeStoreReadsOnlyTheUsersKey()
    {
        QFETCH(bool, systemScope);
        QFETCH(bool, organisation);
        QTemporaryDir user;
        QTemporaryDir system;
        // Both scopes are redirected before any QSettings is built here, so no real user or
        // machine settings are touched.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        {
            // An empty application name makes QSettings address the organisation-wide key instead
            // of the application's own.
            const QString application = organisation ? QString() : QString::fromLatin1(RegistryApplication);
            // The inner block ends this QSettings object, which writes its values out before
            // readStoredValues opens its own.
            QSettings elsewhere(QSettings::NativeFormat, systemScope ? QSettings::SystemScope : QSettings::UserScope,
                                QString::fromLatin1(RegistryOrganisation), application);
            elsewhere.setValue(QString::fromLatin1(RegistryIntern), 2804);
            elsewhere.setValue(QString::fromLatin1(RegistryLang), 5);
        }
        QVERIFY(!readStoredValues(nativeSettingsOpener()).intern);
        QVERIFY(!readStoredValues(nativeSettingsOpener()).lang);

        // The user's own key is read, and written without touching the others.
        QVERIFY(writeLanguageIndex(nativeSettingsOpener(), 2));
        // lang reads back as 2 while intern stays absent, so the write did not carry the other
        // locations' intern into the user's key.
        const StoredValues values = readStoredValues(nativeSettingsOpener());
        QCOMPARE(values.lang, std::optional<int>(2));
        QVERIFY(!values.intern);
    }
#endif

    void languageRoundTripKeepsIntern()
    {
        const SettingsOpener open = opener(QStringLiteral("round.ini"));
        // intern is written straight under its INI key before the language write, so the round
        // trip must keep a value it never wrote itself.
        open()->setValue(QStringLiteral("intern"), 1907);
        QVERIFY(writeLanguageIndex(open, 3));
        const StoredValues values = readStoredValues(open);
        QCOMPARE(values.lang, std::optional<int>(3));
        QCOMPARE(values.intern, std::optional<int>(1907));
    }
};

// Runs the suite on a QCoreApplication; none of these tests builds a widget.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
