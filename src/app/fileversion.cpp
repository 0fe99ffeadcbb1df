/*
 * Yields the program's file version text. On Windows it reads the FileVersion string of the
 * running executable's version resource, using the first translation listed. On other systems, or
 * when any step of that lookup fails and gives an empty text, it returns the value compiled in
 * from the build.
 */
#include "app/fileversion.h"

#include "tavix_version.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#include <vector>
#endif

namespace tavix {

namespace {

#ifdef Q_OS_WIN
QString versionFromResource()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length of MAX_PATH or more means the path was cut off, so the resource is not read and the
    // compiled value is used.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return fileVersionOf(QString::fromWCharArray(path, int(length)));
}
#endif

} // namespace

#ifdef Q_OS_WIN
QString fileVersionOf(const QString &file)
{
    const std::wstring path = file.toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return {};
    struct Translation { WORD language; WORD codePage; };
    Translation *translations = nullptr;
    UINT translationBytes = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translations), &translationBytes)
        || translationBytes < sizeof(Translation))
        return {};
    wchar_t query[64];
    // The key holds the language and code page as four lowercase hex digits each, taken from the
    // first translation entry.
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion",
             translations[0].language, translations[0].codePage);
    wchar_t *value = nullptr;
    UINT valueLength = 0;
    if (!VerQueryValueW(data.data(), query, reinterpret_cast<void **>(&value), &valueLength)
        || valueLength == 0)
        return {};
    return QString::fromWCharArray(value).trimmed();
}
#endif

QString ReadFileVersion()
{
#ifdef Q_OS_WIN
    const QString fromResource = versionFromResource();
    if (!fromResource.isEmpty())
        return fromResource;
#endif
    return QStringLiteral(TAVIX_FILE_VERSION);
}

} // namespace tavix
