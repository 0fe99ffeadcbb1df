// The registry: "lang" and "intern" under HKEY_CURRENT_USER\Software\QOB\
// Tavix-2xAnalog as REG_DWORD, read when the main window is made and "lang"
// written when it closes; nothing under HKEY_LOCAL_MACHINE or in QSettings'
// organisation defaults is read. Checked in-process and with reg.exe.
//
// The suite works on the registry of the user running it (under Wine: the
// build's own prefix) and puts back the values it found.

#include "app/registry.h"
#include "app/servicelevel.h"
#include "app/windowfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const wchar_t UserKey[] = L"Software\\QOB\\Tavix-2xAnalog";
const wchar_t DefaultsKey[] = L"Software\\QOB\\OrganizationDefaults";

struct RawValue
{
    DWORD type = REG_NONE;
    QByteArray data;
};

std::optional<RawValue> readRaw(HKEY root, const wchar_t *key, const wchar_t *name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    LONG result = RegQueryValueExW(handle, name, nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.resize(size);
        result = RegQueryValueExW(handle, name, nullptr, &value.type,
                                  reinterpret_cast<BYTE *>(value.data.data()), &size);
    }
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool writeRaw(HKEY root, const wchar_t *key, const wchar_t *name, const RawValue &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(handle, name, 0, value.type,
                                       reinterpret_cast<const BYTE *>(value.data.constData()),
                                       DWORD(value.data.size()));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

void removeValue(HKEY root, const wchar_t *key, const wchar_t *name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_WRITE, &handle) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(handle, name);
    RegCloseKey(handle);
}

// A test value: an int is stored as REG_DWORD, a text as REG_SZ.
RawValue rawOf(const QVariant &value)
{
    RawValue raw;
    if (value.typeId() == QMetaType::Int) {
        const DWORD dword = DWORD(value.toInt());
        raw.type = REG_DWORD;
        raw.data = QByteArray(reinterpret_cast<const char *>(&dword), sizeof dword);
    } else {
        const std::wstring text = value.toString().toStdWString();
        raw.type = REG_SZ;
        raw.data = QByteArray(reinterpret_cast<const char *>(text.c_str()),
                              qsizetype((text.size() + 1) * sizeof(wchar_t)));
    }
    return raw;
}

std::optional<int> dwordOf(const std::optional<RawValue> &value)
{
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD dword = 0;
    memcpy(&dword, value->data.constData(), sizeof dword);
    return int(dword);
}

struct Place
{
    HKEY root;
    const wchar_t *key;
};
const Place AllPlaces[] = {{HKEY_CURRENT_USER, UserKey}, {HKEY_CURRENT_USER, DefaultsKey},
                           {HKEY_LOCAL_MACHINE, UserKey}, {HKEY_LOCAL_MACHINE, DefaultsKey}};
const wchar_t *const Names[] = {L"lang", L"intern"};

// The program's windows with the real per-user store and the shipped
// catalogues, so the language selector has entries.
struct NativeWindows
{
    WindowFixture fixture;
    std::unique_ptr<tavix::AppWindows> windows;

    TForm1 *start()
    {
        if (!fixture.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), QStringLiteral("languages")))
            return nullptr;
        tavix::AppEnvironment environment;
        environment.openSettings = tavix::nativeSettingsOpener();
        environment.port = &fixture.device;
        environment.programDir = fixture.dir.path();
        windows = std::make_unique<tavix::AppWindows>(environment);
        return windows->form1();
    }
};

} // namespace

Q_DECLARE_METATYPE(HKEY)

class TestWinRegistry : public QObject
{
    Q_OBJECT

private:
    struct Saved
    {
        Place place;
        const wchar_t *name;
        std::optional<RawValue> value;
    };
    std::vector<Saved> m_saved;

    static void clearAll()
    {
        for (const Place &place : AllPlaces)
            for (const wchar_t *name : Names)
                removeValue(place.root, place.key, name);
    }

private slots:
    void initTestCase()
    {
        for (const Place &place : AllPlaces)
            for (const wchar_t *name : Names)
                m_saved.push_back({place, name, readRaw(place.root, place.key, name)});
    }

    void cleanupTestCase()
    {
        for (const Saved &saved : m_saved) {
            if (saved.value)
                writeRaw(saved.place.root, saved.place.key, saved.name, *saved.value);
            else
                removeValue(saved.place.root, saved.place.key, saved.name);
        }
    }

    void init() { clearAll(); }

    // What the user's key holds at start; "lang" afterwards as REG_DWORD,
    // "intern" as it was. A text is no integer in the registry.
    void startReadsAndCloseWritesTheUsersKey_data()
    {
        QTest::addColumn<QVariant>("lang");   // invalid: absent; int: REG_DWORD; text: REG_SZ
        QTest::addColumn<QVariant>("intern");
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<int>("serviceLevel");
        QTest::newRow("no values") << QVariant() << QVariant() << 0 << 0;
        QTest::newRow("both") << QVariant(3) << QVariant(tavix::FullServiceCode) << 3 << tavix::FullServiceCode;
        QTest::newRow("lang only") << QVariant(1) << QVariant() << 1 << 0;
        QTest::newRow("intern only") << QVariant() << QVariant(tavix::ReportServiceCode) << 0
                                     << tavix::ReportServiceCode;
        QTest::newRow("texts") << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("2804")) << 0 << 0;
    }

    void startReadsAndCloseWritesTheUsersKey()
    {
        QFETCH(QVariant, lang);
        QFETCH(QVariant, intern);
        QFETCH(int, languageIndex);
        QFETCH(int, serviceLevel);
        if (lang.isValid())
            QVERIFY(writeRaw(HKEY_CURRENT_USER, UserKey, L"lang", rawOf(lang)));
        if (intern.isValid())
            QVERIFY(writeRaw(HKEY_CURRENT_USER, UserKey, L"intern", rawOf(intern)));
        const std::optional<RawValue> internBefore = readRaw(HKEY_CURRENT_USER, UserKey, L"intern");

        NativeWindows app;
        TForm1 *form = app.start();
        QVERIFY(form);
        QCOMPARE(form->languageIndex(), languageIndex);
        QCOMPARE(form->serviceLevel(), serviceLevel);
        form->close();

        const std::optional<RawValue> written = readRaw(HKEY_CURRENT_USER, UserKey, L"lang");
        QVERIFY(written);
        QCOMPARE(written->type, DWORD(REG_DWORD));
        QCOMPARE(dwordOf(written), std::optional<int>(languageIndex));
        const std::optional<RawValue> internAfter = readRaw(HKEY_CURRENT_USER, UserKey, L"intern");
        QCOMPARE(internAfter.has_value(), internBefore.has_value());
        if (internBefore) {
            QCOMPARE(internAfter->type, internBefore->type);
            QCOMPARE(internAfter->data, internBefore->data);
        }
    }

    // An "intern" for every user of the machine, or in the organisation's
    // defaults, unlocks nothing; "lang" from there is not taken either.
    void onlyTheUsersOwnKeyIsRead_data()
    {
        QTest::addColumn<HKEY>("root");
        QTest::addColumn<bool>("defaults");
        QTest::newRow("HKEY_LOCAL_MACHINE") << HKEY_LOCAL_MACHINE << false;
        QTest::newRow("HKEY_LOCAL_MACHINE organisation defaults") << HKEY_LOCAL_MACHINE << true;
        QTest::newRow("user's organisation defaults") << HKEY_CURRENT_USER << true;
    }

    void onlyTheUsersOwnKeyIsRead()
    {
        QFETCH(HKEY, root);
        QFETCH(bool, defaults);
        const wchar_t *key = defaults ? DefaultsKey : UserKey;
        if (!writeRaw(root, key, L"intern", rawOf(tavix::FullServiceCode)))
            QSKIP("no right to write that key (HKEY_LOCAL_MACHINE needs an administrator)");
        QVERIFY(writeRaw(root, key, L"lang", rawOf(2)));

        NativeWindows app;
        TForm1 *form = app.start();
        QVERIFY(form);
        QCOMPARE(form->serviceLevel(), 0);
        QCOMPARE(form->languageIndex(), 0);
        QVERIFY(form->livePolling());
        form->close();
        QCOMPARE(dwordOf(readRaw(HKEY_CURRENT_USER, UserKey, L"lang")), std::optional<int>(0));
        QVERIFY(!readRaw(HKEY_CURRENT_USER, UserKey, L"intern"));
        // The other key is left as it was.
        QCOMPARE(dwordOf(readRaw(root, key, L"lang")), std::optional<int>(2));
    }

    // What the user or a service technician sees with Windows' own tool.
    void regQueryShowsTheValueWrittenAtClose()
    {
        QVERIFY(writeRaw(HKEY_CURRENT_USER, UserKey, L"lang", rawOf(1)));
        NativeWindows app;
        TForm1 *form = app.start();
        QVERIFY(form);
        QComboBox *selector = app.windows->form1()->form()->Sprachwahl;
        QVERIFY(selector->count() >= 3);
        selector->setCurrentIndex(2);
        emit selector->activated(2);
        QCOMPARE(form->languageIndex(), 2);
        form->close();

        QProcess reg;
        reg.start(QStringLiteral("reg"), {QStringLiteral("query"),
                                          QStringLiteral("HKEY_CURRENT_USER\\Software\\QOB\\Tavix-2xAnalog")});
        QVERIFY(reg.waitForFinished(30000));
        QCOMPARE(reg.exitCode(), 0);
        const QString output = QString::fromLocal8Bit(reg.readAllStandardOutput());
        qInfo().noquote() << "reg query:" << output.trimmed();
        static const QRegularExpression langLine(QStringLiteral("^\\s*lang\\s+REG_DWORD\\s+0x2\\s*$"),
                                                 QRegularExpression::MultilineOption);
        QVERIFY2(output.contains(langLine), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("intern")), qPrintable(output));
    }
};

QTEST_MAIN(TestWinRegistry)
#include "tst_winregistry.moc"
