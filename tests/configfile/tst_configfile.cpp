// The configuration file without any window: key mapping, value encodings,
// defaults, the extension rule, and reading and saving files.

#include "app/numbertext.h"
#include "configfile/configfile.h"
#include "testing/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tavix;
using namespace tavix::configfile;

// The metatypes let DeviceConfig and FileProblem travel in QTest data columns.
Q_DECLARE_METATYPE(tavix::DeviceConfig)
Q_DECLARE_METATYPE(tavix::configfile::FileProblem)

namespace {

// Every field of what a file gave, by the names of its keys.
QMap<QString, QString> fields(const StoredConfiguration &stored)
{
    // Every value is turned into text, so a failed comparison names the key and shows both values
    // in the form a file would hold.
    const DeviceConfig &c = stored.config;
    // formatGeneral gives numbers with a decimal comma, as a file writes them, so "1,5" in the
    // rows below compares directly.
    const auto number = [](double value) { return formatGeneral(value); };
    return {
        {"Type", stored.type},
        {"Prog/Version", stored.version},
        {"Device/Version", QString::number(stored.deviceVersion)},
        {"Zellenkonstante", QString::number(static_cast<int>(c.cellConstant))},
        {"Messbereich", QString::number(c.rangeIndex)},
        {"ZKabw", number(c.cellConstantAdjust)},
        {"TK_Nat", QString::number(c.compNatural)},
        {"TK_Lin", QString::number(c.compLinear)},
        {"LinWert", number(c.linearCoefficient)},
        {"Ref20", QString::number(c.ref20)},
        {"Ref25", QString::number(c.ref25)},
        {"rot_von", number(c.redFrom)},
        {"rot_bis", number(c.redTo)},
        {"gruen_von", number(c.greenFrom)},
        {"gruen_bis", number(c.greenTo)},
        {"ANALOG1/Quelle", QString::number(c.analog1Source)},
        {"ANALOG1/Scale", QString::number(c.analog1Signal)},
        {"ANALOG2/Quelle", QString::number(c.analog2Source)},
        {"ANALOG2/Scale", QString::number(c.analog2Signal)},
    };
}

StoredConfiguration parse(const QByteArray &text)
{
    // Reads from bytes alone, with no file on disk.
    return readConfiguration(IniDocument::fromBytes(text));
}

#ifdef Q_OS_LINUX
// What a save in a child process ended with.
enum class SaveEnd { Refused, Saved, OldFileChanged, LeftTemporaryFile, CannotPrepare, Killed, Other };

// Runs a save in a child process (this suite starts no threads, so forking
// is safe) and tells how it ended: by its exit code, or killed by a signal.
SaveEnd inChild(const std::function<SaveEnd()> &save, int *signal = nullptr)
{
    // In the child, _exit ends at once with the result as exit code, skipping the exit handlers
    // and Qt cleanup of the copied process.
    const pid_t child = fork();
    if (child == 0)
        _exit(static_cast<int>(save()));
    int status = 0;
    // Neither a failed fork nor a failed wait says anything about the save, so both give Other.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return SaveEnd::Other;
    // Killed is told apart from an exit code, with the signal number kept for the caller.
    if (WIFSIGNALED(status)) {
        if (signal)
            *signal = WTERMSIG(status);
        return SaveEnd::Killed;
    }
    // The exit code is the SaveEnd the child returned, cast back.
    return WIFEXITED(status) ? static_cast<SaveEnd>(WEXITSTATUS(status)) : SaveEnd::Other;
}
#endif

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void emptyFileGivesTheDefaults()
    {
        const QMap<QString, QString> expected{
            {"Type", ""}, {"Prog/Version", "n/f"}, {"Device/Version", "0"},
            {"Zellenkonstante", "0"}, {"Messbereich", "0"}, {"ZKabw", "0"},
            {"TK_Nat", "1"}, {"TK_Lin", "0"}, {"LinWert", "0"}, {"Ref20", "0"}, {"Ref25", "1"},
            {"rot_von", "160"}, {"rot_bis", "200"}, {"gruen_von", "40"}, {"gruen_bis", "120"},
            {"ANALOG1/Quelle", "1"}, {"ANALOG1/Scale", "0"}, {"ANALOG2/Quelle", "1"}, {"ANALOG2/Scale", "0"},
        };
        // Empty bytes give the defaults a file reader falls back to; they differ from
        // DeviceConfig's own start values, which saveUpdatesAnExistingFileInPlace shows as range 5
        // and red 2000 to 5000.
        QCOMPARE(fields(parse(QByteArray())), expected);
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // Each row gives the file text, the key name as fields() uses it, and the text that field
        // must show after reading.
        const auto row = [](const char *name, const char *text, const char *field, const char *expected) {
            QTest::newRow(name) << QByteArray(text) << QString::fromLatin1(field) << QString::fromLatin1(expected);
        };
        row("decimal comma", "[Device]\nZKabw=1,5", "ZKabw", "1,5");
        // Only a decimal comma makes a number: a full stop, digit grouping or an exponent leaves
        // the key unread and its default in place, ZKabw 0, rot_von 160, rot_bis 200.
        row("full stop is not a number", "[Device]\nZKabw=1.5", "ZKabw", "0");
        row("grouping is not a number", "[LED]\nrot_von=1.000", "rot_von", "160");
        row("exponent is not a number", "[LED]\nrot_bis=1E3", "rot_bis", "200");
        row("negative decimal", "[Device]\nZKabw=-12", "ZKabw", "-12");
        row("fifteen digits", "[Device]\nLinWert=2,12345678901234", "LinWert", "2,12345678901234");
        // A boolean is true only when its first character is 1; 2 and true are false, and an empty
        // value keeps the default.
        row("boolean true by its first character", "[Device]\nTK_Lin=1abc", "TK_Lin", "1");
        row("boolean 2 is false", "[Device]\nTK_Nat=2", "TK_Nat", "0");
        row("boolean true is false", "[Device]\nTK_Nat=true", "TK_Nat", "0");
        row("empty boolean gives the default", "[Device]\nRef25=", "Ref25", "1");
        row("Zellenkonstante 1", "[Device]\nZellenkonstante=1", "Zellenkonstante", "1");
        row("Zellenkonstante 2", "[Device]\nZellenkonstante=2", "Zellenkonstante", "2");
        // Zellenkonstante reads 1 and 2 as they stand; 3 and -1 fall back to 0.
        row("Zellenkonstante 3 is ZK 1", "[Device]\nZellenkonstante=3", "Zellenkonstante", "0");
        row("Zellenkonstante -1 is ZK 1", "[Device]\nZellenkonstante=-1", "Zellenkonstante", "0");
        // The range index is taken as any int, even beyond the list of ranges; a sign is accepted,
        // while a comma, a value beyond int, or the bytes the row name calls other digits give 0.
        row("range outside the list passed on", "[Device]\nMessbereich=25", "Messbereich", "25");
        row("range with sign", "[Device]\nMessbereich=+7", "Messbereich", "7");
        row("range with a comma is not a number", "[Device]\nMessbereich=5,0", "Messbereich", "0");
        row("range beyond int", "[Device]\nMessbereich=99999999999", "Messbereich", "0");
        row("range of other digits", "[Device]\nMessbereich=\xd9\xa3", "Messbereich", "0");
        // Source and signal values outside their lists fall back to the defaults, 1 and 0.
        row("source outside the list gives the default", "[ANALOG1]\nQuelle=5", "ANALOG1/Quelle", "1");
        row("source 0", "[ANALOG2]\nQuelle=0", "ANALOG2/Quelle", "0");
        row("signal outside the list gives the default", "[ANALOG2]\nScale=-1", "ANALOG2/Scale", "0");
        row("signal 1", "[ANALOG1]\nScale=1", "ANALOG1/Scale", "1");
        row("type as it stands", "[Prog]\nType=Other", "Type", "Other");
        // An empty Version stays empty and does not turn into the "n/f" of a missing key.
        row("empty version is not missing", "[Prog]\nVersion=", "Prog/Version", "");
        // Neither section nor key names depend on case.
        row("section and key without regard to case", "[led]\nGRUEN_BIS=7", "gruen_bis", "7");
    }

    void values()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QMap<QString, QString> read = fields(parse(text));
        // QVERIFY2 prints the missing key, which QCOMPARE on the value would not.
        QVERIFY2(read.contains(field), qPrintable(field));
        QCOMPARE(read.value(field), expected);
    }

    void roundTripOfEveryField_data()
    {
        QTest::addColumn<DeviceConfig>("config");
        DeviceConfig changed;
        changed.cellConstant = CellConstantChoice::ZK01;
        changed.rangeIndex = 9;
        changed.cellConstantAdjust = -3.5;
        changed.compNatural = false;
        changed.compLinear = true;
        changed.linearCoefficient = 2.5;
        changed.ref20 = true;
        changed.ref25 = false;
        changed.redFrom = 150.5;
        changed.redTo = 180;
        changed.greenFrom = 10.5;
        changed.greenTo = 120.5;
        changed.analog1Source = 1;
        changed.analog1Signal = 1;
        changed.analog2Source = 0;
        changed.analog2Signal = 1;
        QTest::newRow("every field changed") << changed;

        // Both pairs of buttons off at once, natural and linear compensation and the two
        // references, must come back off rather than as a default.
        DeviceConfig pairsOff;
        pairsOff.cellConstant = CellConstantChoice::ZK001;
        pairsOff.compNatural = false;
        pairsOff.ref25 = false;
        QTest::newRow("both buttons of each pair off") << pairsOff;
    }

    void roundTripOfEveryField()
    {
        QFETCH(DeviceConfig, config);
        IniDocument document;
        // writeConfiguration also writes the type Tavix-2xAnalog and device version 1, which the
        // expected configuration below repeats.
        writeConfiguration(document, QStringLiteral("1.0.0.8"), config);
        StoredConfiguration expected;
        expected.type = QStringLiteral("Tavix-2xAnalog");
        expected.version = QStringLiteral("1.0.0.8");
        expected.deviceVersion = 1;
        expected.config = config;
        // The round trip goes through the bytes, so every value must survive being written as text
        // and read back.
        QCOMPARE(fields(readConfiguration(IniDocument::fromBytes(document.toBytes()))), fields(expected));
    }

    void noCellConstantIsWrittenAsZero()
    {
        DeviceConfig config;
        config.cellConstant = CellConstantChoice::None;
        IniDocument document;
        writeConfiguration(document, QStringLiteral("1.0.0.8"), config);
        // CellConstantChoice::None is stored as 0, the same value the reader takes for ZK 1.
        QCOMPARE(document.value(u"Device", u"Zellenkonstante"), std::optional<QString>(QStringLiteral("0")));
    }

    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("saved");
        // .qob is appended unless the file name already ends in it in lower case; another
        // extension or an upper-case .QOB gets it added, and a full stop in a folder name does not
        // count.
        QTest::newRow("none") << "anlage3" << "anlage3.qob";
        QTest::newRow("other") << "anlage3.txt" << "anlage3.txt.qob";
        QTest::newRow("other case") << "anlage3.QOB" << "anlage3.QOB.qob";
        QTest::newRow("already there") << "/tmp/anlage3.qob" << "/tmp/anlage3.qob";
        QTest::newRow("full stop in a folder") << "/tmp/a.qob/anlage" << "/tmp/a.qob/anlage.qob";
    }

    void extension()
    {
        QFETCH(QString, path);
        QFETCH(QString, saved);
        QCOMPARE(withFileExtension(path), saved);
    }

    void readRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileProblem>("problem");
        // Carriage returns, tab, form feed and vertical tab count as text, and so does a byte
        // above 0x7F.
        QTest::newRow("text") << QByteArray("[Prog]\r\nType=x\r\n\tTab\f\v") << FileProblem::None;
        QTest::newRow("Latin-1 text") << QByteArray("; K\xfchler\n") << FileProblem::None;
        // The explicit length keeps the NUL bytes in the data, which would otherwise end the
        // string.
        QTest::newRow("NUL") << QByteArray("[Prog]\nType=x\0", 15) << FileProblem::NotText;
        // The zero bytes of UTF-16 make it not text.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0P\0", 6) << FileProblem::NotText;
        QTest::newRow("control byte") << QByteArray("[Prog]\x01\n") << FileProblem::NotText;
        // MaxFileSize itself is accepted; one byte more is refused.
        QTest::newRow("largest allowed") << QByteArray(MaxFileSize, ';') << FileProblem::None;
        QTest::newRow("one byte more") << QByteArray(MaxFileSize + 1, ';') << FileProblem::TooLarge;
    }

    void readRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileProblem, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.qob"));
        QVERIFY(writeFile(path, bytes));
        // The document starts filled, so the last comparison can see whether a refused read
        // changed it.
        IniDocument document = IniDocument::fromBytes("[Kept]\n");
        const FileResult result = readIniFile(path, &document);
        QCOMPARE(result.problem, problem);
        // A refused file leaves the document alone.
        QCOMPARE(document.toBytes(), problem == FileProblem::None ? bytes : QByteArray("[Kept]\n"));
    }

    void readReportsTheSystemsReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.qob";
        QTest::newRow("folder") << "folder.qob";
    }

    void readReportsTheSystemsReason()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // The folder is made for both rows; the "missing" row names a file that is never created.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.qob")));
        IniDocument document;
        const FileResult result = readIniFile(dir.filePath(name), &document);
        QCOMPARE(result.problem, FileProblem::CannotRead);
        // The reason must carry the system's error text, not just the problem code.
        QVERIFY(!result.reason.isEmpty());
    }

    void saveUpdatesAnExistingFileInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("anlage.qob"));
        // The existing file has a comment, a key this program does not know and a range of 9, all
        // with CRLF line ends.
        QVERIFY(writeFile(path, "; Anlage 3, Halle 2\r\n[Prog]\r\nType=Other\r\nKunde=Muster\r\n\r\n[Device]\r\nMessbereich=9\r\n"));
        DeviceConfig config;
        QVERIFY(saveConfiguration(path, QStringLiteral("1.0.0.8"), config).ok());
        // The comment and Kunde are kept, Type and Messbereich are replaced in place, Version is
        // added after the keys already in their section, and the sections the file lacked follow,
        // each after an empty line, all with CRLF.
        const QByteArray expected =
            "; Anlage 3, Halle 2\r\n[Prog]\r\nType=Tavix-2xAnalog\r\nKunde=Muster\r\nVersion=1.0.0.8\r\n\r\n"
            "[Device]\r\nMessbereich=5\r\nVersion=1\r\nZellenkonstante=0\r\nZKabw=0\r\nTK_Nat=1\r\nTK_Lin=0\r\n"
            "LinWert=3\r\nRef20=0\r\nRef25=1\r\n\r\n"
            "[LED]\r\nrot_von=2000\r\nrot_bis=5000\r\ngruen_von=0\r\ngruen_bis=3000\r\n\r\n"
            "[ANALOG1]\r\nQuelle=0\r\nScale=0\r\n\r\n[ANALOG2]\r\nQuelle=1\r\nScale=0\r\n";
        QCOMPARE(fileBytes(path), expected);
        // A second save finds every key and changes nothing.
        QVERIFY(saveConfiguration(path, QStringLiteral("1.0.0.8"), config).ok());
        QCOMPARE(fileBytes(path), expected);
    }

    void saveLeavesAFileItCannotReadAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileProblem>("problem");
        // A binary start with a NUL byte, refused as not text.
        QTest::newRow("not text") << QByteArray("\x7f" "ELF\x02\x01\x01\0", 8) << FileProblem::NotText;
        QTest::newRow("too large") << QByteArray(MaxFileSize + 1, '#') << FileProblem::TooLarge;
    }

    void saveLeavesAFileItCannotReadAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileProblem, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.qob"));
        QVERIFY(writeFile(path, bytes));
        // A file the reader refuses is never overwritten, so the save reports the read problem and
        // the bytes stay as they were.
        QCOMPARE(saveConfiguration(path, QStringLiteral("1.0.0.8"), DeviceConfig()).problem, problem);
        QCOMPARE(fileBytes(path), bytes);
    }

#ifdef Q_OS_LINUX
    // A disk that fills up while the file is written: a small file system of
    // its own, in a mount namespace of the child alone, filled to the last
    // page. Needs the right to mount (root in most containers); skipped without.
    void saveOnAFullDiskKeepsTheOldFile()
    {
        // The tmpfs mount is made inside the child only, so the parent's file system never sees
        // it.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(folder));
        const SaveEnd end = inChild([&folder] {
            // Making every mount private stops the new mount from spreading to the parent's
            // namespace; any failure here means the test cannot run.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
                return SaveEnd::CannotPrepare;
            const QString path = folder + QStringLiteral("/old.qob");
            const QByteArray old = "; von Hand\n[Prog]\nType=Tavix-2xAnalog\n";
            QFile oldFile(path);
            if (!oldFile.open(QIODevice::WriteOnly) || oldFile.write(old) != old.size())
                return SaveEnd::CannotPrepare;
            oldFile.close();
            QFile filler(folder + QStringLiteral("/filler"));
            // Unbuffered writes reach the file system one page at a time, so the loop ends at the
            // first write the full disk refuses.
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return SaveEnd::CannotPrepare;
            const QByteArray page(4096, 'x');
            while (filler.write(page) > 0) {
            }
            // The save must fail with CannotWrite and a reason, leave the old file's bytes as they
            // were and leave only the old file and the filler in the folder.
            const FileResult result = saveConfiguration(path, QStringLiteral("1.0.0.8"), DeviceConfig());
            if (result.ok())
                return SaveEnd::Saved;
            if (result.problem != FileProblem::CannotWrite || result.reason.isEmpty())
                return SaveEnd::Other;
            if (fileBytes(path) != old)
                return SaveEnd::OldFileChanged;
            if (QDir(folder).entryList(QDir::Files).size() != 2)
                return SaveEnd::LeftTemporaryFile;
            return SaveEnd::Refused;
        });
        // Without the right to mount, the child reports CannotPrepare and the test is skipped
        // rather than failed.
        if (end == SaveEnd::CannotPrepare)
            QSKIP("no right to mount a small file system here");
        QCOMPARE(end, SaveEnd::Refused);
    }

    // The program dies in the middle of writing: the old file is untouched,
    // and the next save works.
    void crashInTheMiddleOfASaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.qob"));
        // These 51 bytes fit under the 64-byte limit below; the saved file would not.
        const QByteArray old = "; von Hand\n[Prog]\nType=Tavix-2xAnalog\nKunde=Muster\n";
        QVERIFY(writeFile(path, old));
        int signal = 0;
        const SaveEnd end = inChild([&path] {
            // The write beyond 64 bytes raises SIGXFSZ, whose default ends the process.
            std::signal(SIGXFSZ, SIG_DFL);
            // RLIMIT_FSIZE stops any file from growing past 64 bytes, so the save's write is cut
            // off midway.
            rlimit small{64, 64};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                return SaveEnd::CannotPrepare;
            saveConfiguration(path, QStringLiteral("1.0.0.8"), DeviceConfig());
            // Saved is returned only if the save came back without the signal ending the process.
            return SaveEnd::Saved;
        }, &signal);
        QCOMPARE(end, SaveEnd::Killed);
        QCOMPARE(signal, SIGXFSZ);
        // The old file must be byte for byte as before, whatever the killed save had written.
        QCOMPARE(fileBytes(path), old);

        // Back in the parent without the limit, a new save must succeed and keep the old file's
        // lines at its start.
        QVERIFY(saveConfiguration(path, QStringLiteral("1.0.0.8"), DeviceConfig()).ok());
        const QByteArray saved = fileBytes(path);
        QVERIFY(saved.startsWith("; von Hand\n[Prog]\nType=Tavix-2xAnalog\nKunde=Muster\n"));
        QVERIFY(saved.contains("[LED]"));
    }
#else
    // On other platforms the same test names exist and are skipped, so the list of tests stays the
    // same.
    void saveOnAFullDiskKeepsTheOldFile() { QSKIP("Linux only: needs a mount namespace for a small file system"); }
    void crashInTheMiddleOfASaveKeepsTheOldFile() { QSKIP("Linux only: needs RLIMIT_FSIZE to end the save midway"); }
#endif

    void saveIntoAMissingFolderFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/a.qob"));
        // The folder does not exist, so the save must fail with a reason and create no file.
        const FileResult result = saveConfiguration(path, QStringLiteral("1.0.0.8"), DeviceConfig());
        QCOMPARE(result.problem, FileProblem::CannotWrite);
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

// No QApplication is needed for file tests.
QTEST_APPLESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
