// Runs the built program with command lines as a user types them, without a
// display: the answers that end it at once (--help, --version, faults with
// exit code 2), and starts that go on to the windows, Qt's own options
// included. The program runs from a copy beside two catalogues of its own,
// each with a fault that the start reports naming the file: "xx" is read
// only when the start language is xx, "aa" is the first entry and so always
// read once the main window exists, after the start language.

#include "tavix_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The program's file name as error messages begin with it.
#ifdef Q_OS_WIN
#define TAVIX_PROGRAM_FILE u"^Tavix-2xAnalog\\.exe"
#else
// Both forms start with ^, so the pattern only matches at the very start of standard error; the
// "unknown option" row joins it to the rest of its pattern by placing the two literals side by
// side.
#define TAVIX_PROGRAM_FILE u"^Tavix-2xAnalog"
#endif

// Each test starts the copy in m_dir as a separate process, with an environment built by
// environment(). The only checks are on exit code, standard output and standard error.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Holds the program copy and the languages folder with its two catalogues. It also provides
    // the paths given to the program as HOME and XDG_CONFIG_HOME.
    QTemporaryDir m_dir;
    // Set in initTestCase; every test starts this copy, never TAVIX_PROGRAM itself, so that the
    // catalogues beside it are the ones the program finds.
    QString m_program;

    // With platformFromEnvironment false the program has no platform unless its own arguments name
    // one, as the -platform and --platform rows of starts do. The answers rows rely on this, since
    // they must finish before any window is needed.
    QProcessEnvironment environment(const QString &lang, bool platformFromEnvironment) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LANGUAGE are removed together with LANG because either could outrank LANG,
        // and then the row's lang value would not decide the start language.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_ALL", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        if (platformFromEnvironment)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // An empty lang leaves LANG unset altogether, so no locale reaches the program from the
        // environment.
        if (!lang.isEmpty())
            env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("TAVIX_SIMULATOR"), QStringLiteral("1"));
        // Settings paths inside the temporary directory, so a stored language from the user
        // running the tests cannot change which catalogue is read.
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/config")));
        return env;
    }

    // Writes a catalogue with a valid header entry followed by a line that is no keyword, which
    // the program reports as a fault naming the file. If the open fails, QVERIFY returns from this
    // helper and records the failure.
    static void writeCatalogue(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nnot a keyword\n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The copy keeps the built program's file name, so error messages still begin with the
        // name that TAVIX_PROGRAM_FILE expects.
        m_program = m_dir.filePath(QFileInfo(QStringLiteral(TAVIX_PROGRAM)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(TAVIX_PROGRAM), m_program));
        // Makes sure the owner may execute the copy before any test starts it.
        QVERIFY(QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("languages")));
        // Catalogue names follow Tavix-2xAnalog.<code>.po inside languages, next to the copy.
        writeCatalogue(m_dir.filePath(QStringLiteral("languages/Tavix-2xAnalog.aa.po")));
        writeCatalogue(m_dir.filePath(QStringLiteral("languages/Tavix-2xAnalog.xx.po")));
    }

    // Command lines answered before any window: the exit code, and what
    // standard output and standard error show.
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The whole output must be the name, one space, the escaped file version and a newline;
        // escaping makes the version's dots match only themselves.
        const QString version = QStringLiteral("^Tavix-2xAnalog %1\\n$")
                                    .arg(QRegularExpression::escape(QStringLiteral(TAVIX_FILE_VERSION)));
        QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << version << u"^$"_s;
        QTest::newRow("-v") << QStringList{u"-v"_s} << 0 << version << u"^$"_s;
        // The help pattern checks only the usage line and the order of the three option lines, not
        // the text between them.
        QTest::newRow("--help") << QStringList{u"--help"_s} << 0
                                << u"^Usage: .+ \\[options\\]\\n[\\s\\S]*-h, --help[\\s\\S]*-v, --version[\\s\\S]*-l, --lang <code>"_s
                                << u"^$"_s;
        // A Qt option with its value, placed in front, must not change the answer to --version.
        QTest::newRow("Qt's option, then --version")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"--version"_s} << 0 << version << u"^$"_s;
        // TAVIX_PROGRAM_FILE is joined to the rest, so the message must start with the program's
        // file name.
        QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << 2 << u"^$"_s
                                        << TAVIX_PROGRAM_FILE u": Unknown option 'bogus'\\.\\nTry '\\S+ --help'"_s;
        // Exit code 2 even though --version alone would exit with 0.
        QTest::newRow("unknown option wins over --version")
            << QStringList{u"--bogus"_s, u"--version"_s} << 2 << u"^$"_s << u"Unknown option 'bogus'"_s;
        QTest::newRow("-l without a code") << QStringList{u"-l"_s} << 2 << u"^$"_s
                                           << u"Missing value after '-l'"_s;
        QTest::newRow("--lang without a code") << QStringList{u"--lang"_s} << 2 << u"^$"_s
                                               << u"Missing value after '--lang'"_s;
        // An empty value after = gets a different message from a missing one.
        QTest::newRow("--lang= empty") << QStringList{u"--lang="_s} << 2 << u"^$"_s
                                       << u"needs a code, for example --lang=en"_s;
        QTest::newRow("stray argument") << QStringList{u"--lang=en"_s, u"config.qob"_s} << 2 << u"^$"_s
                                        << u"Unexpected argument 'config\\.qob'"_s;
        QTest::newRow("value for a switch") << QStringList{u"--version=2"_s} << 2 << u"^$"_s
                                            << u"Unexpected value after '--version'"_s;
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        // No language and no platform, so only an answer given before any window can pass.
        process.setProcessEnvironment(environment(QString(), false));
        process.start(m_program, arguments);
        // Thirty seconds; a program still running by then fails here.
        QVERIFY(process.waitForFinished(30000));
        QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
#ifdef Q_OS_WIN
        // A Windows program's text output ends its lines with CR LF.
        stdOut.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        stdErr.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        // Rules out a crash, whose exit code would mean nothing.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == exitCode, qPrintable(stdErr));
        // Patterns are searched anywhere in the text unless they carry ^ or $.
        QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), qPrintable(stdOut));
        QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), qPrintable(stdErr));
    }

    // Command lines that start the program: it gets as far as the main
    // window, and reads the start language's catalogue before it.
    void starts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("platformFromEnvironment");
        QTest::addColumn<bool>("startsInXx");
        // The option outranks the German LANG, so the xx catalogue is read.
        QTest::newRow("--lang=xx") << QStringList{u"--lang=xx"_s} << u"de_DE.UTF-8"_s << true << true;
        QTest::newRow("--lang xx") << QStringList{u"--lang"_s, u"xx"_s} << u"de_DE.UTF-8"_s << true << true;
        QTest::newRow("-l xx") << QStringList{u"-l"_s, u"xx"_s} << u"de_DE.UTF-8"_s << true << true;
        QTest::newRow("LANG without an option") << QStringList{} << u"xx_XX.UTF-8"_s << true << true;
        // Here the option outranks LANG=xx, so the xx catalogue must not be read at all.
        QTest::newRow("the option before LANG") << QStringList{u"--lang=de"_s} << u"xx_XX.UTF-8"_s << true << false;
        QTest::newRow("--lang=en") << QStringList{u"--lang=en"_s} << u"xx_XX.UTF-8"_s << true << false;
        // The platform comes only from the command line, and --lang after Qt's options still
        // counts.
        QTest::newRow("-platform, -style and --lang")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s, u"Fusion"_s, u"--lang=xx"_s}
            << u"de_DE.UTF-8"_s << false << true;
        // The double-dash and = forms of Qt's options, plus -reverse, are accepted; with German
        // LANG and no option, xx is never read.
        QTest::newRow("--platform, -style=, -reverse")
            << QStringList{u"--platform"_s, u"offscreen"_s, u"-style=Fusion"_s, u"-reverse"_s}
            << u"de_DE.UTF-8"_s << false << false;
    }

    void starts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(bool, platformFromEnvironment);
        QFETCH(bool, startsInXx);
#ifdef Q_OS_WIN
        QSKIP("The stored language entry would come from the registry of the user running the tests.");
#endif
        QProcess process;
        process.setProcessEnvironment(environment(lang, platformFromEnvironment));
        process.start(m_program, arguments);
        QString err;
        // Appends on each poll because readAllStandardError empties the buffer. It stops once the
        // aa fault shows that the main window exists, or once the process has ended.
        const auto mainWindowLanguage = [&] {
            err += QString::fromLocal8Bit(process.readAllStandardError());
            return err.contains(u"Tavix-2xAnalog.aa.po:"_s) || process.state() == QProcess::NotRunning;
        };
        (void)QTest::qWaitFor(mainWindowLanguage, 30000);
        // Read before the kill: a program that had already quit fails the test.
        const bool running = process.state() == QProcess::Running;
        // Killed because a started program would otherwise stay in its windows.
        process.kill();
        process.waitForFinished();
        QVERIFY2(running, qPrintable(err));
        // Example: for "--lang=en" no xx fault may appear at all; for "--lang=xx" it must appear
        // and come before the aa fault. A missing aa fault gives -1, which fails the order check.
        const qsizetype xx = err.indexOf(u"Tavix-2xAnalog.xx.po:"_s);
        QVERIFY2((xx >= 0) == startsInXx, qPrintable(err));
        if (startsInXx)
            QVERIFY2(xx < err.indexOf(u"Tavix-2xAnalog.aa.po:"_s), qPrintable(err));
    }
};

// The test needs no GUI itself; it only starts processes.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
