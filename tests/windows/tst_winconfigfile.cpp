// Configuration files as Windows has them: CRLF line ends, paths with
// backslashes and drive letters, file names beyond ASCII.

#include "app/windowfixture.h"
#include "configfile/configfile.h"

#include <QDir>
#include <QTest>

#include <windows.h>

using namespace tavix;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every line ends with `end`, and no other line end is in the bytes.
bool allLinesEndWith(const QByteArray &bytes, const QByteArray &end)
{
    const qsizetype crlf = bytes.count("\r\n");
    const qsizetype cr = bytes.count('\r');
    const qsizetype lf = bytes.count('\n');
    if (end == "\r\n")
        return crlf > 0 && cr == crlf && lf == crlf && bytes.endsWith(end);
    return lf > 0 && cr == 0 && bytes.endsWith(end);
}

// The name the file system holds, asked with the wide-character API.
QStringList namesOnDisk(const QString &folder)
{
    QStringList names;
    const std::wstring pattern = QDir::toNativeSeparators(folder + QStringLiteral("/*")).toStdWString();
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

const QByteArray HandWritten = "; von Hand\r\n[Prog]\r\nType=Tavix-2xAnalog\r\nVersion=1.0.0.8\r\n\r\n"
                               "[Kunde]\r\nName=M\xc3\xbcller\r\n";

} // namespace

class TestWinConfigFile : public QObject
{
    Q_OBJECT

private slots:
    // A new file has Windows line ends; a file that is there keeps its own,
    // also in the lines a save adds.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file yet
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("new file") << QByteArray() << QByteArray("\r\n");
        QTest::newRow("CRLF file") << HandWritten << QByteArray("\r\n");
        QTest::newRow("LF file") << QByteArray(HandWritten).replace("\r\n", "\n") << QByteArray("\n");
    }

    void lineEnds()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, end);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("anlage.qob"));
        if (!before.isEmpty())
            QVERIFY(writeBytes(path, before));
        QVERIFY(configfile::saveConfiguration(path, QStringLiteral("1.0.0.8"), DeviceConfig()).ok());
        const QByteArray after = fileBytes(path);
        QVERIFY2(allLinesEndWith(after, end), after.constData());
        QVERIFY(after.contains("[ANALOG2]" + end + "Quelle="));
        if (!before.isEmpty()) {
            QVERIFY(after.startsWith("; von Hand" + end + "[Prog]" + end));
            QVERIFY(after.contains("[Kunde]" + end + "Name=M\xc3\xbcller" + end));
        }
        // Read back, every key is found.
        configfile::IniDocument document;
        QVERIFY(configfile::readIniFile(path, &document).ok());
        const configfile::StoredConfiguration stored = configfile::readConfiguration(document);
        QCOMPARE(stored.type, QStringLiteral("Tavix-2xAnalog"));
        QCOMPARE(stored.version, QStringLiteral("1.0.0.8"));
        QCOMPARE(stored.config.rangeIndex, DeviceConfig().rangeIndex);
    }

    // "Speichern unter" and "Öffnen" with the paths a Windows file dialog
    // gives: drive letter, backslashes, umlauts, a full stop in a folder name.
    void windowsPaths_data()
    {
        QTest::addColumn<QString>("folder"); // below the scratch folder
        QTest::addColumn<QString>("chosen"); // the name chosen in the dialog
        QTest::addColumn<QString>("saved");  // the file's name on disk
        QTest::newRow("plain") << QString() << QStringLiteral("anlage3") << QStringLiteral("anlage3.qob");
        QTest::newRow("umlauts") << QString() << QStringLiteral("Prüfstand Ölbad") << QStringLiteral("Prüfstand Ölbad.qob");
        QTest::newRow("umlaut folder, full stop") << QStringLiteral("Kläranlage.alt") << QStringLiteral("becken")
                                                  << QStringLiteral("becken.qob");
        QTest::newRow("upper-case extension") << QString() << QStringLiteral("ANLAGE.QOB")
                                              << QStringLiteral("ANLAGE.QOB.qob");
    }

    void windowsPaths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        WindowFixture f;
        TForm1 *form = f.start();
        QStringList messages;
        form->setPrompts({.showMessage = [&messages](const QString &text) { messages << text; }});
        const QString target = folder.isEmpty() ? f.dir.path() : f.dir.filePath(folder);
        QVERIFY(QDir().mkpath(target));
        // As the dialog gives it: "C:\...\name" with the drive letter.
        const QString absolute = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
        QVERIFY2(absolute.size() > 2 && absolute[1] == QLatin1Char(':') && absolute.contains(QLatin1Char('\\')),
                 qPrintable(absolute));
        const QString chosenPath = absolute + QLatin1Char('\\') + chosen;

        QString answer = chosenPath;
        form->setPrompts({.askFilePath = [&answer](const TForm1::FileQuestion &) { return answer; }});
        f.ui()->Speichernunter1->trigger();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(namesOnDisk(target).filter(QStringLiteral(".qob")), QStringList{saved});
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::File)->text(), absolute + QLatin1Char('\\') + saved);
        QVERIFY(allLinesEndWith(fileBytes(target + QLatin1Char('/') + saved), "\r\n"));

        // Open it again by the same kind of path, after a change on screen.
        const int range = f.ui()->CB_Messbereich->currentIndex();
        f.ui()->CB_Messbereich->setCurrentIndex(range == 0 ? 1 : 0);
        answer = absolute + QLatin1Char('\\') + saved;
        f.ui()->ffnen1->trigger();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(f.ui()->CB_Messbereich->currentIndex(), range);
        QCOMPARE(QDir::toNativeSeparators(form->currentFileName()), answer);
    }
};

QTEST_MAIN(TestWinConfigFile)
#include "tst_winconfigfile.moc"
