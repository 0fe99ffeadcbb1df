/*
 * Reads and writes the integers "lang" and "intern" through a SettingsOpener. Each read or write
 * opens a fresh QSettings object and drops it at the end of the call. How a stored value is judged
 * depends on the store. Only the native format on Windows counts as typed and must hold real
 * integers. Any other store holds text and may give the number as a decimal string.
 */
#include "app/registry.h"

#include <limits>

namespace tavix {

namespace {

// On Windows the native format is the registry, whose values keep their types. Everywhere else
// both the native store and INI files hold text.
bool isTypedStore(const QSettings &settings)
{
#ifdef Q_OS_WIN
    return settings.format() == QSettings::NativeFormat;
#else
    Q_UNUSED(settings);
    return false;
#endif
}

} // namespace

SettingsOpener nativeSettingsOpener()
{
    return [] {
        auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                    QString::fromLatin1(RegistryOrganisation),
                                                    QString::fromLatin1(RegistryApplication));
        // The current user's key only: an "intern" under HKEY_LOCAL_MACHINE or
        // in the organisation's defaults would unlock the service views for
        // every user of the machine.
        settings->setFallbacksEnabled(false);
        return settings;
    };
}

SettingsOpener iniSettingsOpener(const QString &path)
{
    return [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
}

std::optional<int> registryInteger(const QVariant &value, bool typedStore)
{
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    // Unsigned and 64-bit values are accepted only when they fit an int. Example: 4294967295 as
    // UInt gives nothing, not -1.
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // A REG_DWORD arrives as int; wider values do not fit the 32-bit value.
        bool ok = false;
        const qlonglong wide = value.toLongLong(&ok);
        if (!ok || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(wide);
    }
    case QMetaType::QString: {
        // In a typed store, text is a string value rather than a number, so it is rejected even
        // when it reads like one.
        if (typedStore)
            return std::nullopt;
        const QString text = value.toString();
        bool ok = false;
        const int parsed = text.toInt(&ok, 10);
        // Rejects texts with leading or trailing whitespace such as " 5", whether or not toInt
        // accepted them. Only base 10 is parsed, so "0x10" fails.
        if (!ok || text.trimmed() != text)
            return std::nullopt;
        return parsed;
    }
    default:
        return std::nullopt;
    }
}

StoredValues readStoredValues(const SettingsOpener &open)
{
    StoredValues values;
    const std::unique_ptr<QSettings> settings = open();
    // A store that could not be opened gives both values empty.
    if (!settings)
        return values;
    const bool typed = isTypedStore(*settings);
    // An absent key and a present value that is not an integer both leave the optional empty.
    if (settings->contains(QString::fromLatin1(RegistryLang)))
        values.lang = registryInteger(settings->value(QString::fromLatin1(RegistryLang)), typed);
    if (settings->contains(QString::fromLatin1(RegistryIntern)))
        values.intern = registryInteger(settings->value(QString::fromLatin1(RegistryIntern)), typed);
    return values;
}

int languageEntry(int languageIndex, int entryCount)
{
    // Example: index 3 with 3 entries gives -1; index 0 with 3 entries gives 0; any negative index
    // gives -1.
    return languageIndex >= 0 && languageIndex < entryCount ? languageIndex : -1;
}

bool writeLanguageIndex(const SettingsOpener &open, int languageIndex)
{
    const std::unique_ptr<QSettings> settings = open();
    if (!settings)
        return false;
    settings->setValue(QString::fromLatin1(RegistryLang), languageIndex);
    // sync forces the write now, so that status reports a failure before the store is dropped.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace tavix
