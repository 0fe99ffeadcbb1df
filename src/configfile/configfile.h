#pragma once

// The configuration file (".qob"): which key holds which setting, the value
// encodings and the defaults of missing keys, and reading and writing the file
// so that a failed write never destroys the previous file.

#include "app/deviceconfig.h"
#include "configfile/inidocument.h"

#include <QString>

namespace tavix::configfile {

inline constexpr char ProgramType[] = "Tavix-2xAnalog";
inline constexpr char FileExtension[] = ".qob";
inline constexpr char MissingVersion[] = "n/f";

// A configuration file is a few hundred bytes; anything above this is not one
// and is refused before it is read into memory.
inline constexpr qint64 MaxFileSize = 1000000;

// Appends ".qob" unless the path already ends with exactly that (case counts):
// "anlage3" -> "anlage3.qob", "anlage3.txt" -> "anlage3.txt.qob",
// "anlage3.QOB" -> "anlage3.QOB.qob".
QString withFileExtension(const QString &path);

struct StoredConfiguration
{
    QString type;                 // Prog/Type; empty when missing
    QString version;              // Prog/Version; "n/f" when missing
    int deviceVersion = 0;        // Device/Version; read, not interpreted
    DeviceConfig config;          // the settings; the file's defaults where a key is missing or unreadable
};

// Sets every key, in the file's order, from the settings.
void writeConfiguration(IniDocument &document, const QString &programVersion, const DeviceConfig &config);

// The settings a file holds. Zellenkonstante 1 and 2 select ZK 01 and ZK 001,
// anything else ZK 1; a Quelle or Scale other than 0 or 1 counts as
// unreadable. Messbereich is passed on as it stands (the caller checks it).
StoredConfiguration readConfiguration(const IniDocument &document);

enum class FileProblem {
    None,
    CannotRead,  // reason holds the system's text
    NotText,     // control bytes that no text file holds (NUL and the like)
    TooLarge,    // above MaxFileSize
    CannotWrite, // reason holds the system's text
};

struct FileResult
{
    FileProblem problem = FileProblem::None;
    QString reason;
    bool ok() const { return problem == FileProblem::None; }
};

// The bytes of a file, up to one more than MaxFileSize.
FileResult readFileBytes(const QString &path, QByteArray *bytes);
FileResult readIniFile(const QString &path, IniDocument *document);
// The checks and the parsing of readIniFile on bytes already read.
FileResult readIniBytes(const QByteArray &bytes, IniDocument *document);

// Saves the settings at `path` (taken as it is): a file already there is
// updated in place, keeping its other content; it must be readable text. The
// new content is written completely to a temporary file beside it, which
// replaces the old file only when that succeeded.
// writtenSha256, when given, receives the SHA-256 of the bytes written (hex).
FileResult saveConfiguration(const QString &path, const QString &programVersion, const DeviceConfig &config,
                             QByteArray *writtenSha256 = nullptr);

// A configuration file read with every check "Öffnen" makes: readable text
// within the size limit, written by this program, a range the selector knows.
struct LoadedConfiguration
{
    enum class Refusal { None, Unreadable, WrongType, UnknownRange };
    Refusal refusal = Refusal::None;
    FileResult file;            // why it could not be read (Unreadable)
    StoredConfiguration stored; // what was read
    QByteArray sha256;          // of the file's bytes (hex), once they were read

    bool ok() const { return refusal == Refusal::None; }
};
LoadedConfiguration loadConfiguration(const QString &path);

// A message in the user's language: the headline (a message key), the path,
// and why the file could not be read or written.
QString fileProblemMessage(const char *headlineKey, const QString &path, const FileResult &result);

// The message for a refused file, in the user's language; empty when it
// was not refused.
QString refusalText(const LoadedConfiguration &loaded, const QString &path);

} // namespace tavix::configfile
