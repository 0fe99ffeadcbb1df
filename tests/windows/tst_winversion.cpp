// The version resource: ReadFileVersion takes the FileVersion text of the
// running program's own resource, and the title and version label show it.

#include "app/fileversion.h"
#include "app/windowfixture.h"

#include "tavix_version.h"

#include <QTest>

class TestWinVersion : public QObject
{
    Q_OBJECT

private slots:
    // The program as built and shipped: its resource says the build's version.
    void programFileCarriesTheBuildVersion()
    {
        QCOMPARE(tavix::fileVersionOf(QStringLiteral(TAVIX_PROGRAM)), QStringLiteral(TAVIX_FILE_VERSION));
        QCOMPARE(QStringLiteral(TAVIX_FILE_VERSION), QStringLiteral("1.0.0.8"));
    }

    // This suite's resource (winversion_test.rc): not the compiled-in
    // version, not the ProductVersion, not the binary FILEVERSION.
    void readsTheRunningProgramsFileVersionText()
    {
        QCOMPARE(tavix::ReadFileVersion(), QStringLiteral("7.6.5.4"));
        QCOMPARE(tavix::fileVersionOf(QCoreApplication::applicationFilePath()), QStringLiteral("7.6.5.4"));
    }

    void fileWithoutResourceGivesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ohne.exe"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MZ");
        file.close();
        QCOMPARE(tavix::fileVersionOf(path), QString());
        QCOMPARE(tavix::fileVersionOf(dir.filePath(QStringLiteral("fehlt.exe"))), QString());
    }

    void titleAndVersionLabelShowIt()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavix-2x Analog 7.6.5.4"));
        QCOMPARE(f.ui()->VersionLabel->text(), QStringLiteral("Version: 7.6.5.4"));
    }
};

QTEST_MAIN(TestWinVersion)
#include "tst_winversion.moc"
