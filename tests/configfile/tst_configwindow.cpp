// The "Datei" menu of the main window, driven through its menu items: the
// file dialogs and message boxes are answered by the test, the settings are
// read back from the controls.

#include "app/windowfixture.h"

#include "app/numbertext.h"
#include "configfile/configfile.h"
#include "configfile/inidocument.h"
#include "testing/files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

using namespace Qt::Literals::StringLiterals;
using tavix::configfile::IniDocument;
using tavix::configfile::MaxFileSize;

namespace {

// The file written from the start configuration, with LF line ends.
const QByteArray StartFile =
    "[Prog]\nType=Tavix-2xAnalog\nVersion=1.0.0.8\n\n"
    "[Device]\nVersion=1\nZellenkonstante=0\nMessbereich=5\nZKabw=0\nTK_Nat=1\nTK_Lin=0\nLinWert=3\nRef20=0\nRef25=1\n\n"
    "[LED]\nrot_von=2000\nrot_bis=5000\ngruen_von=0\ngruen_bis=3000\n\n"
    "[ANALOG1]\nQuelle=0\nScale=0\n\n"
    "[ANALOG2]\nQuelle=1\nScale=0\n";

// What settings() shows for StartFile, field by field: Zellenkonstante=0 gives "ZK 1",
// Messbereich=5 gives "5.000µS", ZKabw "0", TK_Nat=1 with LinWert=3 gives "TK-Nat 3", Ref25=1
// gives "25°", then the LED ranges and the two analog outputs.
const QString StartSettings =
    u"ZK 1 | 5.000µS | 0 | TK-Nat 3 | 25° | rot 2000-5000 | grün 0-3000 | LF 0..20mA | Temperatur 0..20mA"_s;

// Takes the text by value, so replacing each LF with the platform's line end changes only the
// copy; the result is what a save on this platform should write.
QByteArray native(QByteArray text)
{
    return text.replace("\n", IniDocument::nativeLineEnd());
}

// The main window, its file dialog answered and its messages collected by
// the test instead of shown.
struct FileMenu
{
    // Built first because members are initialised in declaration order; form and ui below both
    // depend on the started fixture.
    WindowFixture fixture;
    TForm1 *form = fixture.start();
    Ui::TForm1 *ui = fixture.ui();
    QString answer; // the path the dialog gives; empty: cancelled
    // Set by the question callback, so a test can check afterwards whether a menu item asked for a
    // path at all.
    bool asked = false;
    // Every text the window would have shown as a message box, in order.
    QStringList messages;

    FileMenu()
    {
        // The lambda captures this, so it returns whatever answer holds when the dialog is asked,
        // not its value here.
        form->setPrompts({.askFilePath = [this](const TForm1::FileQuestion &) {
            asked = true;
            return answer;
        }});
        form->setPrompts({.showMessage = [this](const QString &text) { messages << text; }});
    }

    // Sets the answer before triggering, because the menu item asks for the path synchronously
    // from inside trigger().
    void saveUnder(const QString &path)
    {
        answer = path;
        ui->Speichernunter1->trigger();
    }

    // Same order as saveUnder: the answer must be in place before the menu item runs.
    void open(const QString &path)
    {
        answer = path;
        ui->ffnen1->trigger();
    }
};

// What makes a save fail, beyond a path that cannot be.
enum class Obstacle { None, FileSizeLimit, ReadOnlyFolder };

// Puts an obstacle in place for the life of the object.
// FileSizeLimit: files may not grow beyond 64 bytes (a full disk, for this
// process alone). ReadOnlyFolder: the folder `locked` loses its write right;
// root ignores rights, so this thread then checks file access as the user
// "nobody" (the file-system user id, which drops root's override of rights).
struct ObstacleInPlace
{
    Obstacle obstacle;
    // Turns false as soon as any system call in the constructor fails; the test checks it before
    // relying on the obstacle.
    bool ok = true;
#ifdef Q_OS_UNIX
    // The limits from before, restored in the destructor so later tests can write files again.
    rlimit savedLimit{};
    // Kept so the destructor can give the folder its write right back.
    QString lockedFolder;
#endif

    ObstacleInPlace(Obstacle o, const QString &folder, const QString &locked) : obstacle(o)
    {
#ifdef Q_OS_UNIX
        if (obstacle == Obstacle::FileSizeLimit) {
            // Ignoring SIGXFSZ makes a write beyond the limit fail with an error instead of ending
            // the process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{};
            // The current limits are read first, so only the soft limit changes and the hard limit
            // stays as it was.
            ok = getrlimit(RLIMIT_FSIZE, &savedLimit) == 0;
            small = savedLimit;
            // StartFile is longer than 64 bytes, so any save of the configuration hits the limit.
            small.rlim_cur = 64;
            ok = ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
#endif
#ifdef Q_OS_LINUX
        if (obstacle == Obstacle::ReadOnlyFolder) {
            lockedFolder = locked;
            // "nobody" must reach the folder and read the old file to update it.
            ok = chmod(QFile::encodeName(folder).constData(), 0755) == 0
                && chmod(QFile::encodeName(locked).constData(), 0555) == 0;
            // Only root needs the switch; an ordinary user is already bound by the rights.
            if (geteuid() == 0) {
                setfsuid(65534);
                // setfsuid returns the previous id and ignores the invalid -1, so this call only
                // reports the current file-system user and confirms the switch took.
                ok = ok && setfsuid(uid_t(-1)) == 65534;
            }
        }
#else
        // Without the Linux branch the folder arguments are not needed.
        Q_UNUSED(folder);
        Q_UNUSED(locked);
#endif
    }

    // Undoes the obstacle when the scope ends, before the test reads files or the temporary folder
    // is removed.
    ~ObstacleInPlace()
    {
#ifdef Q_OS_UNIX
        if (obstacle == Obstacle::FileSizeLimit)
            setrlimit(RLIMIT_FSIZE, &savedLimit);
#endif
#ifdef Q_OS_LINUX
        if (obstacle == Obstacle::ReadOnlyFolder) {
            // Back to root first; as "nobody" the chmod below could not change a folder that root
            // owns.
            if (geteuid() == 0)
                setfsuid(0);
            // Gives locked its write right back so QTemporaryDir can delete it.
            chmod(QFile::encodeName(lockedFolder).constData(), 0755);
        }
#endif
    }
};

// The settings shown, one field after the other.
QString settings(const Ui::TForm1 *ui)
{
    // Joins the trimmed labels of the checked buttons with '+', or gives "-" when none is checked:
    // both TK buttons on would read "TK-Nat+TK-Lin".
    const auto checked = [](std::initializer_list<QRadioButton *> buttons) {
        QStringList names;
        for (QRadioButton *button : buttons) {
            if (button->isChecked())
                names << button->text().trimmed();
        }
        return names.isEmpty() ? u"-"_s : names.join(u'+');
    };
    // Formatted through tavix::formatGeneral; the expected strings show a comma as decimal sign,
    // e.g. -3.5 as "-3,5".
    const auto value = [](const QDoubleSpinBox *edit) { return tavix::formatGeneral(edit->value()); };
    // Nine fields joined by " | " in a fixed order; tests take parts of it with QString::section,
    // so the order matters.
    return QStringList{
        checked({ui->RB_ZK_1, ui->RB_ZK_01, ui->RB_ZK_001}),
        ui->CB_Messbereich->currentText(),
        value(ui->FSE_ZK),
        checked({ui->RB_TK_NAT, ui->RB_TK_LIN}) + u' ' + value(ui->SE_TK_LIN),
        checked({ui->RB_RT_20, ui->RB_RT_25}),
        u"rot "_s + value(ui->FloatSpinEdit_r_min) + u'-' + value(ui->FloatSpinEdit_r_max),
        u"grün "_s + value(ui->FloatSpinEdit_g_min) + u'-' + value(ui->FloatSpinEdit_g_max),
        ui->CB_analog1_quelle->currentText() + u' ' + ui->CB_Analog1Out->currentText(),
        ui->CB_analog2_quelle->currentText() + u' ' + ui->CB_Analog2Out->currentText(),
    }.join(u" | "_s);
}

// A file of this program with the given sections after [Prog].
QByteArray ours(const QByteArray &rest)
{
    // The [Prog] lines match StartFile, so the type and version checks pass and a row only tests
    // the sections it adds; rest must begin with its own section header.
    return "[Prog]\nType=Tavix-2xAnalog\nVersion=1.0.0.8\n" + rest;
}

// Each control ends up different from the start configuration, so a round trip that dropped any
// field would show up.
void setEveryFieldAwayFromTheStart(TForm1 *form, Ui::TForm1 *ui)
{
    ui->CB_Messbereich->setCurrentIndex(9); // "200µS": ZK 01 may be chosen, one decimal
    // The range handler runs before the ZK button and its value are set, since the range decides
    // which ZK button and how many decimals are allowed.
    form->CB_MessbereichChange();
    ui->RB_ZK_01->click();
    ui->FSE_ZK->setValue(-3.5);
    ui->RB_TK_LIN->click();
    ui->SE_TK_LIN->setValue(2.5);
    ui->RB_RT_20->click();
    ui->FloatSpinEdit_r_min->setValue(150.5);
    ui->FloatSpinEdit_r_max->setValue(180);
    ui->FloatSpinEdit_g_min->setValue(10.5);
    ui->FloatSpinEdit_g_max->setValue(120.5);
    ui->CB_analog1_quelle->setCurrentIndex(1);
    ui->CB_Analog1Out->setCurrentIndex(1);
    ui->CB_analog2_quelle->setCurrentIndex(0);
    ui->CB_Analog2Out->setCurrentIndex(1);
}

} // namespace

// Lets Obstacle serve as a QTest data column.
Q_DECLARE_METATYPE(Obstacle)

class TestConfigWindow : public QObject
{
    Q_OBJECT

private slots:
    // A path given without an extension is saved with ".qob" appended, and the window then knows
    // that file as its current one.
    void saveUnderWritesTheStartConfigurationAndSaveWritesThereAgain()
    {
        QTemporaryDir dir;
        FileMenu menu;
        menu.saveUnder(dir.filePath(u"anlage"_s));

        // The name the save should produce from "anlage".
        const QString path = dir.filePath(u"anlage.qob"_s);
        QCOMPARE(fileBytes(path), native(StartFile));
        QCOMPARE(menu.form->currentFileName(), path);
        // The status bar shows the path with the platform's separators.
        QCOMPARE(menu.form->statusPanel(TForm1::StatusPanel::File)->text(), QDir::toNativeSeparators(path));
        QVERIFY(menu.ui->Speichern1->isEnabled());
        QVERIFY(menu.messages.isEmpty());

        // "Speichern" asks nothing and writes the settings of that moment.
        menu.asked = false;
        // A path the dialog would give if asked; other.qob must not appear, proving "Speichern"
        // used the current file.
        menu.answer = dir.filePath(u"other"_s);
        // Changes one value so the second save can be told apart from the first: rot_von becomes
        // 1000.
        menu.ui->FloatSpinEdit_r_min->setValue(1000);
        menu.ui->Speichern1->trigger();
        QVERIFY(!menu.asked);
        QCOMPARE(fileBytes(path), native(QByteArray(StartFile).replace("rot_von=2000", "rot_von=1000")));
        QVERIFY(!QFile::exists(dir.filePath(u"other.qob"_s)));
    }

    void cancelledDialogsChangeNothing()
    {
        QTemporaryDir dir;
        const QString previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path()); // where a save without a path would land
        // Puts the working folder back even when a check fails and returns early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
        FileMenu menu;
        // An empty answer stands for a cancelled dialog.
        menu.saveUnder(QString());
        menu.open(QString());
        menu.ui->Speichern1->trigger(); // disabled: no file yet
        // True from the two dialogs above, which were asked and cancelled.
        QVERIFY(menu.asked);
        // A save with an empty name would have created a file in the working folder, which must
        // stay empty.
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(menu.form->currentFileName().isEmpty());
        QVERIFY(!menu.ui->Speichern1->isEnabled());
        QCOMPARE(settings(menu.ui), StartSettings);
    }

    void roundTripOfEveryField()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(u"first.qob"_s);
        // Captured inside the inner block, so the first window is destroyed before the second one
        // loads the file.
        QString shown;
        {
            FileMenu menu;
            setEveryFieldAwayFromTheStart(menu.form, menu.ui);
            shown = settings(menu.ui);
            menu.saveUnder(first);
        }
        // Every field differs from StartSettings; decimals use a comma.
        QCOMPARE(shown, u"ZK 01 | 200µS | -3,5 | TK-Lin 2,5 | 20° | rot 150,5-180 | grün 10,5-120,5 | Temperatur 4..20mA | LF 4..20mA"_s);

        FileMenu menu;
        menu.open(first);
        QCOMPARE(settings(menu.ui), shown);
        QVERIFY(menu.messages.isEmpty());
        QCOMPARE(menu.ui->LabelAnalog2Scale->text(), u"0 bis 200µS"_s); // refreshed after loading
        QVERIFY(!menu.form->livePolling()); // the change handlers ran

        const QString second = dir.filePath(u"second.qob"_s);
        menu.saveUnder(second);
        // Saving a loaded file gives the same bytes as the file it came from.
        QCOMPARE(fileBytes(second), fileBytes(first));
    }

    // Each row: the file's bytes, the messages expected, the settings shown afterwards, and
    // whether the file becomes the current one.
    void open_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("becomesCurrent");

        // What the rows expect after a file that gives only Messbereich=9: TK value 0, red
        // 160-200, green 40-120 and both analog outputs on their first entries.
        const QString defaults9 =
            u"ZK 1 | 200µS | 0 | TK-Nat 0 | 25° | rot 160-200 | grün 40-120 | Temperatur 0..20mA | Temperatur 0..20mA"_s;
        // The same with Messbereich=5.
        const QString defaults5 =
            u"ZK 1 | 5.000µS | 0 | TK-Nat 0 | 25° | rot 160-200 | grün 40-120 | Temperatur 0..20mA | Temperatur 0..20mA"_s;
        // The version warning; the file is still loaded, so these rows expect the file to become
        // current.
        const auto warning = [](const char *version) {
            return QStringList{u"Die Version der Konfig stimmt nicht mit der des Programms überein\n"
                               "Version der Konfig: "_s + QLatin1String(version) +
                               u"\nVersion des Programms: 1.0.0.8\n"
                               "Die Konfig wird geladen, es können jedoch fehler entstehen"_s};
        };

        // An unknown type is refused: the settings stay at the start and no file becomes current.
        QTest::newRow("type Other") << QByteArray("[Prog]\nType=Other\nVersion=1.0.0.8\n[Device]\nMessbereich=9\n")
                                    << QStringList{u"Nicht unterstütztes Gerät Other"_s} << StartSettings << false;
        QTest::newRow("type missing") << QByteArray("[Prog]\nVersion=1.0.0.8\n[Device]\nMessbereich=9\n")
                                      << QStringList{u"Nicht unterstütztes Gerät "_s} << StartSettings << false;
        // An empty file has no type, so the message ends after "Gerät ".
        QTest::newRow("empty file") << QByteArray() << QStringList{u"Nicht unterstütztes Gerät "_s} << StartSettings
                                    << false;
        QTest::newRow("text of something else")
            << QByteArray("\xc4\xd6\xdc ===\n[[[\n]]]\n=\n[Prog\nType=Tavix-2xAnalog\n\xff\xfe")
            << QStringList{u"Nicht unterstütztes Gerät "_s} << StartSettings << false;
        // The type is compared with regard to case, although section and key names are not (see
        // "names in other case").
        QTest::newRow("type in other case")
            << QByteArray("[Prog]\nType=tavix-2xanalog\n[Device]\nMessbereich=9\n")
            << QStringList{u"Nicht unterstütztes Gerät tavix-2xanalog"_s} << StartSettings << false;
        QTest::newRow("other version")
            << QByteArray("[Prog]\nType=Tavix-2xAnalog\nVersion=0.9\n[Device]\nMessbereich=9\n")
            << warning("0.9") << defaults9 << true;
        // All four parts of the version are compared.
        QTest::newRow("version differs in its fourth part")
            << QByteArray("[Prog]\nType=Tavix-2xAnalog\nVersion=1.0.0.7\n[Device]\nMessbereich=9\n")
            << warning("1.0.0.7") << defaults9 << true;
        // A missing version is shown as "n/f" in the warning.
        QTest::newRow("version missing") << QByteArray("[Prog]\nType=Tavix-2xAnalog\n[Device]\nMessbereich=9\n")
                                         << warning("n/f") << defaults9 << true;
        QTest::newRow("names in other case")
            << QByteArray("[PROG]\ntype=Tavix-2xAnalog\nVERSION=1.0.0.8\n[device]\nMESSBEREICH=9\n")
            << QStringList() << defaults9 << true;
        // Zellenkonstante=2 is not kept in range 0; the row expects "ZK 1".
        QTest::newRow("ZK 001 in 200mS") << ours("[Device]\nZellenkonstante=2\nMessbereich=0\n") << QStringList()
                                         << u"ZK 1 | 200mS | 0 | TK-Nat 0 | 25° | rot 160-200 | grün 40-120 | Temperatur 0..20mA | Temperatur 0..20mA"_s
                                         << true;
        QTest::newRow("ZK 01 in 200µS") << ours("[Device]\nZellenkonstante=1\nMessbereich=9\n") << QStringList()
                                        << QString(defaults9).replace(u"ZK 1 "_s, u"ZK 01 "_s) << true;
        // Both buttons of a pair off stay off, shown as "-".
        QTest::newRow("both buttons of each pair off")
            << ours("[Device]\nMessbereich=5\nTK_Nat=0\nTK_Lin=0\nRef20=0\nRef25=0\n") << QStringList()
            << u"ZK 1 | 5.000µS | 0 | - 0 | - | rot 160-200 | grün 40-120 | Temperatur 0..20mA | Temperatur 0..20mA"_s
            << true;
        // With both on, the second of each pair is the one checked: TK-Lin and 25°.
        QTest::newRow("both buttons of each pair on")
            << ours("[Device]\nMessbereich=5\nTK_Nat=1\nTK_Lin=1\nRef20=1\nRef25=1\n") << QStringList()
            << u"ZK 1 | 5.000µS | 0 | TK-Lin 0 | 25° | rot 160-200 | grün 40-120 | Temperatur 0..20mA | Temperatur 0..20mA"_s
            << true;
        // rot_von 7000 lies above rot_bis 5000; the row expects von to end 10 below bis, at 4990.
        QTest::newRow("red from above its maximum")
            << ours("[Device]\nMessbereich=5\n[LED]\nrot_von=7000\nrot_bis=5000\n") << QStringList()
            << QString(defaults5).replace(u"rot 160-200"_s, u"rot 4990-5000"_s) << true;
        // rot_bis 100 lies below rot_von 3000, so von is expected to move to 90, again 10 below.
        QTest::newRow("red to below red from")
            << ours("[Device]\nMessbereich=5\n[LED]\nrot_von=3000\nrot_bis=100\n") << QStringList()
            << QString(defaults5).replace(u"rot 160-200"_s, u"rot 90-100"_s) << true;
        QTest::newRow("green to below green from")
            << ours("[Device]\nMessbereich=5\n[LED]\ngruen_von=3000\ngruen_bis=100\n") << QStringList()
            << QString(defaults5).replace(u"grün 40-120"_s, u"grün 90-100"_s) << true;
        // Ties go to the even neighbour in a range without decimals.
        QTest::newRow("ties to even")
            << ours("[Device]\nMessbereich=5\n[LED]\nrot_von=2002,5\nrot_bis=3007,5\ngruen_von=12,5\ngruen_bis=1000,5\n")
            << QStringList()
            << QString(defaults5).replace(u"rot 160-200 | grün 40-120"_s, u"rot 2002-3008 | grün 12-1000"_s) << true;
        // With a full stop the row expects ZKabw to stay 0; only the comma form below gives 1,5.
        QTest::newRow("ZKabw with full stop") << ours("[Device]\nMessbereich=5\nZKabw=1.5\n") << QStringList()
                                              << defaults5 << true;
        QTest::newRow("ZKabw with comma") << ours("[Device]\nMessbereich=5\nZKabw=1,5\n") << QStringList()
                                          << QString(defaults5).replace(u"| 0 |"_s, u"| 1,5 |"_s) << true;
        QTest::newRow("no LED section") << ours("[Device]\nMessbereich=5\n") << QStringList() << defaults5 << true;
        // Range 19 is the last of the list; the row expects green's upper value to come down from
        // 120 to 100.
        QTest::newRow("last range, 100nS")
            << ours("[Device]\nZellenkonstante=2\nMessbereich=19\n[LED]\nrot_von=20\nrot_bis=90\n") << QStringList()
            << u"ZK 001 | 100nS | 0 | TK-Nat 0 | 25° | rot 20-90 | grün 40-100 | Temperatur 0..20mA | Temperatur 0..20mA"_s
            << true;
        // Index 20 lies past the end of the list, so the whole file is refused with a message
        // naming the value.
        QTest::newRow("range outside the list") << ours("[Device]\nMessbereich=20\n")
                                                << QStringList{u"Unbekannter Messbereich in der Datei: 20"_s}
                                                << StartSettings << false;
        QTest::newRow("range -1") << ours("[Device]\nMessbereich=-1\n")
                                  << QStringList{u"Unbekannter Messbereich in der Datei: -1"_s} << StartSettings
                                  << false;
        // Quelle=5 and Scale=7 are outside their lists; the row expects ANALOG1 to keep its first
        // entries and no message.
        QTest::newRow("source and signal outside their lists")
            << ours("[Device]\nMessbereich=5\n[ANALOG1]\nQuelle=5\nScale=7\n[ANALOG2]\nQuelle=0\nScale=1\n")
            << QStringList() << QString(defaults5).replace(u"Temperatur 0..20mA | Temperatur 0..20mA"_s,
                                                           u"Temperatur 0..20mA | LF 4..20mA"_s)
            << true;
        // The first Messbereich wins (5, not 9), a line without '=' is skipped, and keys missing
        // in the first [Device] or [LED] are found in the duplicate section.
        QTest::newRow("lines without =, duplicate keys and sections")
            << ours("[Device]\nMessbereich=5\nunsinn\nMessbereich=9\n[Device]\nZKabw=2,5\n"
                    "[LED]\nrot_von=100\n[led]\nrot_von=150\ngruen_bis\n")
            << QStringList()
            << QString(defaults5).replace(u"| 0 |"_s, u"| 2,5 |"_s).replace(u"rot 160-200"_s, u"rot 100-200"_s)
            << true;
    }

    void open()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, messages);
        QFETCH(QString, settings);
        QFETCH(bool, becomesCurrent);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"anlage.qob"_s);
        // The file holds exactly the row's bytes, so the last check can compare it byte for byte.
        QVERIFY(writeFile(path, file));
        FileMenu menu;
        menu.open(path);

        QCOMPARE(menu.messages, messages);
        // The leading :: reaches the free function, which the local QString named settings hides.
        QCOMPARE(::settings(menu.ui), settings);
        QCOMPARE(menu.form->currentFileName(), becomesCurrent ? path : QString());
        QCOMPARE(menu.form->statusPanel(TForm1::StatusPanel::File)->text(), becomesCurrent ? QDir::toNativeSeparators(path) : QString());
        QCOMPARE(menu.ui->Speichern1->isEnabled(), becomesCurrent);
        QCOMPARE(fileBytes(path), file); // opening never writes
    }

    // The dialogs the menu items really open: the one filter for
    // configuration files, no extension of their own, no question before
    // overwriting.
    void dialogsOfferConfigurationFiles_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Speichern unter") << true;
        QTest::newRow("Öffnen") << false;
    }

    // Runs the real dialogs instead of the FileMenu callbacks, so WindowFixture is used directly.
    void dialogsOfferConfigurationFiles()
    {
        QFETCH(bool, save);
        WindowFixture f;
        f.start();
        struct Seen
        {
            QString title;
            QStringList filters;
            QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
            bool confirmsOverwrite = true;
            QString suffix;
        };
        std::optional<Seen> seen;
        // Queued with a zero delay, so it runs inside the modal dialog's event loop while
        // trigger() below is still blocked.
        QTimer::singleShot(0, this, [&seen] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                // Records what the dialog was set up with before it is closed.
                seen = Seen{dialog->windowTitle(), dialog->nameFilters(), dialog->acceptMode(),
                            !dialog->testOption(QFileDialog::DontConfirmOverwrite), dialog->defaultSuffix()};
            }
            // Closing the modal widget cancels it, which lets trigger() return.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        (save ? f.ui()->Speichernunter1 : f.ui()->ffnen1)->trigger();

        // Empty when no QFileDialog was the active modal widget.
        QVERIFY2(seen, "no file dialog");
        QCOMPARE(seen->title, save ? u"Speichern unter"_s : u"Öffnen"_s);
        QCOMPARE(seen->filters, QStringList{u"Konfigurationsdatei (*.qob)"_s});
        QCOMPARE(seen->mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save)
            QVERIFY(!seen->confirmsOverwrite);
        QCOMPARE(seen->suffix, QString());
        QVERIFY(f.form1()->currentFileName().isEmpty()); // cancelled
    }

    void garbageIsRefusedClearly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: the system's, whatever it says

        // A PNG header with NUL bytes, which has to be refused as not text.
        QTest::newRow("binary") << u"a.qob"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << u"Die Datei ist keine Textdatei."_s;
        // One byte over MaxFileSize.
        QTest::newRow("huge") << u"a.qob"_s << QByteArray(MaxFileSize + 1, '[')
                              << u"Die Datei ist größer als 1 MB und damit keine Konfigurationsdatei."_s;
        // folder.qob is the folder created below, not a file.
        QTest::newRow("folder") << u"folder.qob"_s << QByteArray() << QString();
        // Nothing is written under this name, so the file does not exist.
        QTest::newRow("missing") << u"missing.qob"_s << QByteArray() << QString();
    }

    void garbageIsRefusedClearly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"folder.qob"_s));
        const QString path = dir.filePath(name);
        // Rows with no bytes write nothing, leaving the path as the folder or as a missing file.
        if (!bytes.isEmpty())
            QVERIFY(writeFile(path, bytes));
        FileMenu menu;
        menu.open(path);

        QCOMPARE(menu.messages.size(), 1);
        // The message is this headline followed by the reason.
        const QString headline = u"Die Datei konnte nicht geöffnet werden.\n"_s + QDir::toNativeSeparators(path) + u'\n';
        QVERIFY2(menu.messages.first().startsWith(headline), qPrintable(menu.messages.first()));
        const QString shownReason = menu.messages.first().mid(headline.size());
        // A reason follows even for the rows that accept whatever the system reports.
        QVERIFY(!shownReason.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(shownReason, reason);
        QCOMPARE(settings(menu.ui), StartSettings);
        QVERIFY(menu.form->currentFileName().isEmpty());
        QVERIFY(!menu.ui->Speichern1->isEnabled());
    }

    void rejectedFileIsNotOverwrittenBySave()
    {
        QTemporaryDir dir;
        const QString mine = dir.filePath(u"mine.qob"_s);
        const QString foreign = dir.filePath(u"foreign.qob"_s);
        const QByteArray foreignBytes("[Prog]\nType=Other\n[Data]\nWert=42\n");
        QVERIFY(writeFile(foreign, foreignBytes));

        FileMenu menu;
        menu.saveUnder(mine);
        // The foreign type is refused with a message.
        menu.open(foreign);
        QCOMPARE(menu.messages, QStringList{u"Nicht unterstütztes Gerät Other"_s});

        // The refused file does not replace the current one.
        QCOMPARE(menu.form->currentFileName(), mine);
        QCOMPARE(menu.form->statusPanel(TForm1::StatusPanel::File)->text(), QDir::toNativeSeparators(mine));
        // Saving now writes to mine, so foreign keeps its bytes.
        menu.ui->Speichern1->trigger();
        QCOMPARE(fileBytes(foreign), foreignBytes);
        QCOMPARE(fileBytes(mine), native(StartFile));
    }

    void failedSaveKeepsTheOldFileAndTheCurrentName_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Obstacle>("obstacle");
        // The folder "missing" does not exist.
        QTest::newRow("missing folder") << u"missing/anlage"_s << Obstacle::None;
        // old.qob is a file, so it cannot serve as the folder of the target.
        QTest::newRow("a file where the folder should be") << u"old.qob/anlage"_s << Obstacle::None;
        // Not on Windows: no RLIMIT_FSIZE, and no setfsuid to drop an administrator's rights.
#ifdef Q_OS_UNIX
        // Real write errors even for root: files may not grow beyond a few bytes.
        QTest::newRow("write error over an old file") << u"old.qob"_s << Obstacle::FileSizeLimit;
#endif
#ifdef Q_OS_LINUX
        // The old file lies in a folder the user may read but not write.
        QTest::newRow("read-only folder") << u"locked/old.qob"_s << Obstacle::ReadOnlyFolder;
#endif
    }

    void failedSaveKeepsTheOldFileAndTheCurrentName()
    {
        QFETCH(QString, target);
        QFETCH(Obstacle, obstacle);

        QTemporaryDir dir;
        const QString current = dir.filePath(u"current.qob"_s);
        const QString old = dir.filePath(u"old.qob"_s);
        // The comment line at the front would disappear if the file were rewritten from the
        // settings.
        const QByteArray oldBytes = "; von Hand\n" + StartFile;
        QVERIFY(writeFile(old, oldBytes));
        const QString locked = dir.filePath(u"locked"_s);
        QVERIFY(QDir().mkpath(locked));
        // A copy of the old file inside the folder that gets locked.
        QVERIFY(writeFile(dir.filePath(u"locked/old.qob"_s), oldBytes));

        FileMenu menu;
        // Makes current.qob the current file, which a failed save must keep.
        menu.saveUnder(current);
        // A changed value, so any save that got through would alter the file.
        menu.ui->FloatSpinEdit_r_min->setValue(1000);
        // The entries before the failing save; any temporary file left behind would add one.
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // The target as the message names it, with the extension added.
        const QString path = tavix::configfile::withFileExtension(dir.filePath(target));
        {
            const ObstacleInPlace inPlace(obstacle, dir.path(), locked);
            QVERIFY2(inPlace.ok, "the obstacle could not be put in place");
            menu.saveUnder(dir.filePath(target));
        }

        QCOMPARE(menu.messages.size(), 1);
        const QString headline =
            u"Die Konfiguration konnte nicht gespeichert werden.\n"_s + QDir::toNativeSeparators(path) + u'\n';
        QVERIFY2(menu.messages.first().startsWith(headline), qPrintable(menu.messages.first()));
        QVERIFY(menu.messages.first().size() > headline.size()); // and the reason
        QCOMPARE(menu.form->currentFileName(), current);
        QCOMPARE(menu.form->statusPanel(TForm1::StatusPanel::File)->text(), QDir::toNativeSeparators(current));
        QCOMPARE(fileBytes(old), oldBytes);
        QCOMPARE(fileBytes(dir.filePath(u"locked/old.qob"_s)), oldBytes);
        // No temporary file left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);
        // Only the old file remains in the locked folder.
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"old.qob"_s});
    }

    void bothButtonsOffAreSavedAndCanBeChosenAgain()
    {
        QTemporaryDir dir;
        const QString loaded = dir.filePath(u"loaded.qob"_s);
        QVERIFY(writeFile(loaded, ours("[Device]\nMessbereich=5\nTK_Nat=0\nTK_Lin=0\nRef20=0\nRef25=0\n")));
        FileMenu menu;
        menu.open(loaded);
        menu.saveUnder(dir.filePath(u"saved"_s));

        // The saved file read back as an INI document.
        const IniDocument saved = IniDocument::fromBytes(fileBytes(dir.filePath(u"saved.qob"_s)));
        // Each of the four keys holds "0", the state the loaded file had.
        for (const auto key : {u"TK_Nat", u"TK_Lin", u"Ref20", u"Ref25"})
            QCOMPARE(saved.value(u"Device", key), std::optional<QString>(u"0"_s));

        // The pairs are exclusive again for the user.
        menu.ui->RB_TK_NAT->click();
        // After clicking TK-Lin, only TK-Lin stays checked, so the buttons exclude each other
        // again.
        menu.ui->RB_TK_LIN->click();
        menu.ui->RB_RT_20->click();
        // Fields 3 and 4 of settings(): the TK and reference temperature fields.
        QCOMPARE(settings(menu.ui).section(u" | "_s, 3, 4), u"TK-Lin 0 | 20°"_s);
    }

    void saveTakesTheValueBeingTyped_data()
    {
        QTest::addColumn<bool>("saveUnder");
        QTest::newRow("Speichern") << false;
        QTest::newRow("Speichern unter") << true;
    }

    void saveTakesTheValueBeingTyped()
    {
        QFETCH(bool, saveUnder);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"anlage.qob"_s);
        FileMenu menu;
        menu.saveUnder(path);
        // The window must be shown and active for the typed keys to reach the spin box.
        menu.form->show();
        menu.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(menu.form));

        // Typed without Enter; the shortcut leaves the focus in the edit.
        menu.ui->PageControl1->setCurrentWidget(menu.ui->TabSheet2);
        menu.ui->FloatSpinEdit_r_max->setFocus(Qt::TabFocusReason);
        // Selecting all makes the typed text replace the old value.
        menu.ui->FloatSpinEdit_r_max->selectAll();
        // "1000" sits in the edit as text, not yet taken as the value.
        QTest::keyClicks(menu.ui->FloatSpinEdit_r_max, u"1000"_s);
        if (saveUnder)
            menu.saveUnder(path);
        else
            menu.ui->Speichern1->trigger();
        // The typed value, and "von" moved by the rule as after Enter.
        QCOMPARE(fileBytes(path),
                 native(QByteArray(StartFile).replace("rot_von=2000", "rot_von=990").replace("rot_bis=5000", "rot_bis=1000")));
    }

    // Comments, a foreign key, a foreign section and CR LF line ends must all survive a save.
    void handEditedFileKeepsItsContentOnSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"anlage.qob"_s);
        QByteArray edited = StartFile;
        // Adds a comment line, a foreign key in [LED], a foreign section, and turns every LF into
        // CR LF.
        edited.replace("[LED]\n", "; Halle 2, Becken 3\n[LED]\nkommentar=von Hand\n")
            .replace("Scale=0\n\n", "Scale=0\n\n[Wartung]\nDatum=2024-05-01\n\n")
            .replace("\n", "\r\n");
        QVERIFY(writeFile(path, edited));

        FileMenu menu;
        menu.open(path);
        // Only gruen_bis should change in the file.
        menu.ui->FloatSpinEdit_g_max->setValue(4000);
        menu.ui->Speichern1->trigger();
        // The rest of the hand-edited file comes back byte for byte, CR LF included.
        QCOMPARE(fileBytes(path), QByteArray(edited).replace("gruen_bis=3000", "gruen_bis=4000"));
        QVERIFY(menu.messages.isEmpty());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
