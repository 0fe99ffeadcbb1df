// The two registry values "lang" and "intern" through the service-level and
// language-index decoding of the start.
//
// Input byte 0 chooses the store:
//   even  the rest is the text of the settings file that stands in for the
//         registry key on Linux (~/.config/QOB/Tavix-2xAnalog.conf);
//   odd   the rest is one value as the Windows registry hands it over, its
//         type chosen by byte 1 (DWORD, QWORD, string, binary, multi-string
//         and the odd types a hand-edited store can give); bit 1 of byte 0
//         says whether the store is typed (the registry) or text (INI).
//
// Besides crashes and undefined behaviour it checks that writing "lang" at
// close keeps "intern" as it was, and that a typed store takes only integers.

#include "fuzzcheck.h"
#include "app/registry.h"
#include "app/servicelevel.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace {

template <typename T>
T take(const std::uint8_t *data, std::size_t size)
{
    T value{};
    std::memcpy(&value, data, std::min(size, sizeof value));
    return value;
}

QVariant typedValue(std::uint8_t type, const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    switch (type % 9) {
    case 0: return QVariant(take<qint32>(data, size));
    case 1: return QVariant(take<quint32>(data, size));
    case 2: return QVariant(take<qint64>(data, size));
    case 3: return QVariant(take<quint64>(data, size));
    case 4: return QVariant(QString::fromUtf8(bytes));
    case 5: return QVariant(bytes);
    case 6: return QVariant(QString::fromUtf8(bytes).split(QChar(0)));
    case 7: return QVariant(take<double>(data, size));
    default: return QVariant(bool(size && data[0] & 1));
    }
}

// What the start makes of the values, for language lists of a few lengths.
void decode(const tavix::StoredValues &values)
{
    const int lang = values.lang.value_or(0);
    for (const int entries : {0, 1, 3, 184}) {
        const int entry = tavix::languageEntry(lang, entries);
        require(entry == -1 || (entry >= 0 && entry < entries && entry == lang));
    }
    const tavix::ServiceFeatures features = tavix::serviceFeatures(values.intern.value_or(0));
    require(features.pollingAtStart == !features.usbPage);
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

// QSettings decodes a value written as "@Variant(...)" with QDataStream, which
// asks for as much memory as the text claims (the corpus holds two such files
// this target found: 54 GB, and a few GB). A release build's allocator refuses
// the first and hands out the second untouched, and Qt goes on without the
// value; AddressSanitizer's would end the run on the first and spend seconds
// poisoning the second. Here it refuses both, and what the program makes of
// the value is checked as usual.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;

    if (data[0] % 2 == 1) {
        if (size < 2)
            return 0;
        const bool typedStore = data[0] & 0x02;
        const QVariant value = typedValue(data[1], data + 2, size - 2);
        const std::optional<int> read = tavix::registryInteger(value, typedStore);
        if (typedStore && value.typeId() == QMetaType::QString)
            require(!read);
        if (value.typeId() == QMetaType::Int)
            require(read == value.toInt());
        decode({read, read});
        return 0;
    }

    // A new file each time: QSettings keeps files it has read in a cache.
    static unsigned serial = 0;
    const QString path = folder().filePath(QStringLiteral("store-%1.conf").arg(++serial));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(data) + 1, qint64(size - 1));
    }
    const tavix::SettingsOpener open = tavix::iniSettingsOpener(path);
    const tavix::StoredValues before = tavix::readStoredValues(open);
    decode(before);

    // Closing writes "lang"; "intern" stays as it was.
    const int lang = before.lang.value_or(0) ^ 1;
    if (tavix::writeLanguageIndex(open, lang)) {
        const tavix::StoredValues after = tavix::readStoredValues(open);
        require(after.lang == lang);
        require(after.intern == before.intern);
    }
    QFile::remove(path);
    return 0;
}
