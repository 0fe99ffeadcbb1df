#pragma once

// The translation catalogues and flag pictures beside the program: the folder
// "languages" in the program folder, catalogues named program name + "." +
// language code + anything + ".po", flags named code + ".bmp".

#include <QString>
#include <QStringList>

namespace tavix::i18n {

QString languagesFolder(const QString &programDir);

// Every catalogue in the languages folder and its sub-folders whose file name
// matches programName + ".*.po" (letter case ignored, as on Windows), as full
// paths in search order. The order is the same on every platform: within a
// folder, files sorted by name ignoring case (ties by exact character
// codes), then each sub-folder in the same order, depth first. Links to
// folders are not followed.
QStringList findCatalogues(const QString &programDir, const QString &programName);

// The language code of a catalogue: the two characters that follow
// programName + "." in its file name, as they stand ("DE", "pt" of "pt_BR").
// Empty when the name has nothing there.
QString catalogueCode(const QString &path, const QString &programName);

// The flag picture of a code: languages/<code>.bmp, else the same name in
// lower case (file systems that tell case apart), else the fallback yy.bmp.
// The fallback's path is returned even when it is missing too.
QString flagPath(const QString &programDir, const QString &code);

// The catalogue of a language among catalogues found by findCatalogues:
// the file programName.<language>.po, else, for a language with a region
// ("de_DE"), programName.<de>.po, else the first catalogue whose code is the
// language's two letters ("pt" finds programName.pt_BR.po). Letter case is
// ignored. Empty when none fits.
QString catalogueFor(const QStringList &catalogues, const QString &programName, const QString &language);

} // namespace tavix::i18n
