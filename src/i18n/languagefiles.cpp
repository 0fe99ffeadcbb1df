/*
 * Finds the translation catalogues and flag pictures in the folder "languages" beside the program,
 * and picks the catalogue for a language. findCatalogues walks that folder and its sub-folders in
 * a fixed sort order. catalogueFor searches the resulting list in that order, so when two
 * catalogues fit, the one found first wins. catalogueCode reads a catalogue's two-letter code from
 * its file name. flagPath maps that code to a picture. Nothing is kept between calls.
 */
#include "i18n/languagefiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavix::i18n {

namespace {

// Orders names by case-folded comparison, breaking ties by exact character codes. This keeps the
// order strict for std::sort and the same on every platform. Example: "Ab" and "aB" fold equal,
// then 'A' (65) sorts before 'a' (97).
bool nameLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool isCatalogueName(const QString &fileName, const QString &programName)
{
    const QString prefix = programName + QLatin1Char('.');
    // The name must be longer than the prefix plus 3. This keeps the prefix and ".po" from
    // overlapping and needs at least one character between them. With prefix "p.", "p..po" (5
    // characters) fails and "p.d.po" (6) passes.
    return fileName.size() > prefix.size() + 3
        && fileName.startsWith(prefix, Qt::CaseInsensitive)
        && fileName.endsWith(QLatin1String(".po"), Qt::CaseInsensitive);
}

void search(const QDir &folder, const QString &programName, QStringList &found)
{
    // Hidden and system files count as catalogues too.
    QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    std::sort(files.begin(), files.end(), nameLess);
    for (const QString &file : std::as_const(files)) {
        if (isCatalogueName(file, programName))
            found.append(folder.filePath(file));
    }
    // Skipping linked folders keeps a link loop from recursing forever.
    QStringList folders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    std::sort(folders.begin(), folders.end(), nameLess);
    // Depth first: a folder's own files come before anything in its sub-folders.
    for (const QString &sub : std::as_const(folders))
        search(QDir(folder.filePath(sub)), programName, found);
}

// The language part of "de_DE", "de-DE", "de_DE.UTF-8": "de".
QString baseLanguage(const QString &language)
{
    // Stops at the first '_', '-', '.' or '@'. "de_DE.UTF-8" gives "de" and "sr@latin" gives "sr".
    // A name without any of these is returned whole.
    qsizetype end = 0;
    while (end < language.size() && language[end] != QLatin1Char('_') && language[end] != QLatin1Char('-')
           && language[end] != QLatin1Char('.') && language[end] != QLatin1Char('@'))
        ++end;
    return language.left(end);
}

QString catalogueNamed(const QStringList &catalogues, const QString &fileName)
{
    for (const QString &path : catalogues) {
        // Only the file name is compared, ignoring case. The first match in search order wins.
        if (QFileInfo(path).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

} // namespace

QString languagesFolder(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("languages"));
}

QStringList findCatalogues(const QString &programDir, const QString &programName)
{
    QStringList found;
    const QDir folder(languagesFolder(programDir));
    // With no languages folder the list is empty, so the selector stays empty.
    if (folder.exists())
        search(folder, programName, found);
    return found;
}

QString catalogueCode(const QString &path, const QString &programName)
{
    // Takes the two characters after the prefix, with their case as in the file name:
    // "prog.pt_BR.po" gives "pt". mid returns less, or nothing, when the name is shorter.
    return QFileInfo(path).fileName().mid(programName.size() + 1, 2);
}

QString flagPath(const QString &programDir, const QString &code)
{
    const QDir folder(languagesFolder(programDir));
    // "DE" tries DE.bmp, then de.bmp. An empty code is skipped so that ".bmp" is never matched.
    for (const QString &name : {code, code.toLower()}) {
        const QString path = folder.filePath(name + QStringLiteral(".bmp"));
        if (!name.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    // The fallback is returned unchecked; flagPicture shows a missing file as an empty square.
    return folder.filePath(QStringLiteral("yy.bmp"));
}

QString catalogueFor(const QStringList &catalogues, const QString &programName, const QString &language)
{
    if (language.isEmpty())
        return {};
    const QString prefix = programName + QLatin1Char('.');
    if (QString path = catalogueNamed(catalogues, prefix + language + QStringLiteral(".po")); !path.isEmpty())
        return path;
    const QString base = baseLanguage(language);
    // Only a two-character base gets the fallbacks. For "de_DE" the order is prog.de_DE.po, then
    // prog.de.po, then any prog.de*.po; "deu" stops after the exact name.
    if (base.size() != 2)
        return {};
    if (QString path = catalogueNamed(catalogues, prefix + base + QStringLiteral(".po")); !path.isEmpty())
        return path;
    // The first catalogue whose code matches the base, ignoring case, wins, for example
    // prog.de_AT.po for "de".
    for (const QString &path : catalogues) {
        if (catalogueCode(path, programName).compare(base, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

} // namespace tavix::i18n
