#pragma once

// The two per-user values "lang" and "intern" under
// Software\QOB\Tavix-2xAnalog (the registry on Windows, QSettings' native
// store elsewhere).

#include <QSettings>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace tavix {

inline constexpr char RegistryOrganisation[] = "QOB";
inline constexpr char RegistryApplication[] = "Tavix-2xAnalog";
inline constexpr char RegistryLang[] = "lang";
inline constexpr char RegistryIntern[] = "intern";

// Opens the settings store; tests pass one that writes to a scratch file.
using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;
// The current user's key, without QSettings' fallbacks to the organisation's
// defaults and the machine-wide key.
SettingsOpener nativeSettingsOpener();
// A store in an INI file: a scratch registry for tests, demonstrations and
// benchmarks.
SettingsOpener iniSettingsOpener(const QString &path);

// An integer value of the store, or nothing when it is absent or not an
// integer. A typed store (the registry) only accepts integer types; an
// untyped one (INI text) accepts a text that is exactly a decimal integer.
std::optional<int> registryInteger(const QVariant &value, bool typedStore);

struct StoredValues
{
    std::optional<int> lang;
    std::optional<int> intern;
};

StoredValues readStoredValues(const SettingsOpener &open);

// The entry of the language selector that a stored "lang" selects: the
// entry at that position, or none (-1) when the list has no such entry.
int languageEntry(int languageIndex, int entryCount);

// Writes "lang"; returns false when the store could not be written.
bool writeLanguageIndex(const SettingsOpener &open, int languageIndex);

} // namespace tavix
