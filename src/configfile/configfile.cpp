/*
 * Saves and loads a device configuration as an INI document with sections for the program, the
 * device, the LEDs and the two analog outputs. Reading goes file bytes → size and text checks →
 * IniDocument → StoredConfiguration, and each step returns a FileResult that stops the chain on
 * failure. Single keys are read leniently: a missing or malformed value takes its default, so
 * readConfiguration itself never fails. loadConfiguration then refuses a file of the wrong type or
 * with an unknown range. Saving rewrites an existing file's document in place, keeping the entries
 * it does not set, and can report the SHA-256 of the bytes written.
 */
#include "configfile/configfile.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "app/safefile.h"
#include "i18n/messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavix::configfile {

namespace {

// The section names as they appear in the file; writeConfiguration and readConfiguration must use
// the same ones.
const QString Prog = QStringLiteral("Prog");
const QString Device = QStringLiteral("Device");
const QString Led = QStringLiteral("LED");
const QString Analog1 = QStringLiteral("ANALOG1");
const QString Analog2 = QStringLiteral("ANALOG2");

QString encodeBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

int readInteger(const IniDocument &document, const QString &section, const char *key, int fallback)
{
    const std::optional<QString> text = document.value(section, QString::fromLatin1(key));
    if (!text)
        return fallback;
    // Decimal digits with an optional sign; nothing else.
    qsizetype i = text->startsWith(QLatin1Char('-')) || text->startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i == text->size())
        return fallback;
    for (; i < text->size(); ++i) {
        // isDigit also accepts digits of other scripts, hence the ASCII bound; " 7" and "7.0" fall
        // back as well.
        if (!text->at(i).isDigit() || text->at(i).unicode() > 0x7f)
            return fallback;
    }
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    // toInt still fails on a value beyond the range of int, which also falls back.
    return ok ? value : fallback;
}

// 0 or 1, the entries of the analog selectors.
int readChoice(const IniDocument &document, const QString &section, const char *key, int fallback)
{
    const int value = readInteger(document, section, key, fallback);
    // Example: "2" parses but is neither 0 nor 1, so the fallback is used.
    return value == 0 || value == 1 ? value : fallback;
}

bool readBool(const IniDocument &document, const QString &section, const char *key, bool fallback)
{
    const std::optional<QString> text = document.value(section, QString::fromLatin1(key));
    if (!text || text->isEmpty())
        return fallback;
    // Only the first character counts: "1" and "10" are true, while "0", "true" and "yes" are
    // false.
    return text->front() == QLatin1Char('1');
}

double readDecimal(const IniDocument &document, const QString &section, const char *key, double fallback)
{
    const std::optional<QString> text = document.value(section, QString::fromLatin1(key));
    double value = 0;
    // Whatever parseDecimal refuses takes the fallback; value is used only on success.
    return text && parseDecimal(*text, &value) ? value : fallback;
}

QString readText(const IniDocument &document, const QString &section, const char *key, const QString &fallback)
{
    // A value that is present but empty stays empty; only a missing key gives the fallback.
    return document.value(section, QString::fromLatin1(key)).value_or(fallback);
}

// The most that one read call asks for in readFileBytes.
constexpr qint64 ReadPiece = 64 * 1024;

bool looksLikeText(const QByteArray &bytes)
{
    // Tab, LF, VT, FF and CR are the control bytes a text file may hold.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Rejects 0x00–0x08 and 0x0E–0x1F; bytes from 0x7F up pass, so UTF-8 and other 8-bit text
        // are accepted.
        if (byte < 0x20 && (byte < 0x09 || byte > 0x0d))
            return false;
    }
    return true;
}

} // namespace

QString withFileExtension(const QString &path)
{
    const QLatin1String extension(FileExtension);
    // The match is case-sensitive: a path that ends in the extension in another letter case gets
    // it appended a second time.
    return path.endsWith(extension, Qt::CaseSensitive) ? path : path + extension;
}

void writeConfiguration(IniDocument &document, const QString &programVersion, const DeviceConfig &config)
{
    // 0, 1 and 2 stand for ZK 1, ZK 01 and ZK 001; readConfiguration maps them back and reads
    // anything else as ZK 1.
    int cellConstant = 0;
    if (config.cellConstant == CellConstantChoice::ZK01)
        cellConstant = 1;
    else if (config.cellConstant == CellConstantChoice::ZK001)
        cellConstant = 2;

    // Only sets keys, so entries of an existing document that no line here names stay as they
    // were.
    const auto set = [&document](const QString &section, const char *key, const QString &value) {
        document.setValue(section, QLatin1String(key), value);
    };
    set(Prog, "Type", QLatin1String(ProgramType));
    set(Prog, "Version", programVersion);
    set(Device, "Version", QStringLiteral("1"));
    set(Device, "Zellenkonstante", QString::number(cellConstant));
    set(Device, "Messbereich", QString::number(config.rangeIndex));
    set(Device, "ZKabw", formatGeneral(config.cellConstantAdjust));
    set(Device, "TK_Nat", encodeBool(config.compNatural));
    set(Device, "TK_Lin", encodeBool(config.compLinear));
    set(Device, "LinWert", formatGeneral(config.linearCoefficient));
    set(Device, "Ref20", encodeBool(config.ref20));
    set(Device, "Ref25", encodeBool(config.ref25));
    set(Led, "rot_von", formatGeneral(config.redFrom));
    set(Led, "rot_bis", formatGeneral(config.redTo));
    set(Led, "gruen_von", formatGeneral(config.greenFrom));
    set(Led, "gruen_bis", formatGeneral(config.greenTo));
    set(Analog1, "Quelle", QString::number(config.analog1Source));
    set(Analog1, "Scale", QString::number(config.analog1Signal));
    set(Analog2, "Quelle", QString::number(config.analog2Source));
    set(Analog2, "Scale", QString::number(config.analog2Signal));
}

StoredConfiguration readConfiguration(const IniDocument &document)
{
    StoredConfiguration stored;
    stored.type = readText(document, Prog, "Type", QString());
    // A missing version reads as MissingVersion rather than as empty.
    stored.version = readText(document, Prog, "Version", QLatin1String(MissingVersion));
    stored.deviceVersion = readInteger(document, Device, "Version", 0);

    DeviceConfig &config = stored.config;
    // The fallbacks below are what a file lacking the keys yields: ZK 1, range 0, natural
    // compensation, reference 25 °C, red 160–200, green 40–120, analog source 1 and signal 0.
    switch (readInteger(document, Device, "Zellenkonstante", 0)) {
    case 1: config.cellConstant = CellConstantChoice::ZK01; break;
    case 2: config.cellConstant = CellConstantChoice::ZK001; break;
    default: config.cellConstant = CellConstantChoice::ZK1; break;
    }
    // The range index is not checked here; loadConfiguration refuses an unknown one.
    config.rangeIndex = readInteger(document, Device, "Messbereich", 0);
    config.cellConstantAdjust = readDecimal(document, Device, "ZKabw", 0);
    config.compNatural = readBool(document, Device, "TK_Nat", true);
    config.compLinear = readBool(document, Device, "TK_Lin", false);
    config.linearCoefficient = readDecimal(document, Device, "LinWert", 0);
    config.ref20 = readBool(document, Device, "Ref20", false);
    config.ref25 = readBool(document, Device, "Ref25", true);
    config.redFrom = readDecimal(document, Led, "rot_von", 160);
    config.redTo = readDecimal(document, Led, "rot_bis", 200);
    config.greenFrom = readDecimal(document, Led, "gruen_von", 40);
    config.greenTo = readDecimal(document, Led, "gruen_bis", 120);
    config.analog1Source = readChoice(document, Analog1, "Quelle", 1);
    config.analog1Signal = readChoice(document, Analog1, "Scale", 0);
    config.analog2Source = readChoice(document, Analog2, "Quelle", 1);
    config.analog2Signal = readChoice(document, Analog2, "Scale", 0);
    return stored;
}

FileResult readIniFile(const QString &path, IniDocument *document)
{
    QByteArray bytes;
    const FileResult read = readFileBytes(path, &bytes);
    // A read failure is returned as it is; otherwise the checks on the bytes decide.
    return read.ok() ? readIniBytes(bytes, document) : read;
}

FileResult readFileBytes(const QString &path, QByteArray *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileProblem::CannotRead, file.errorString()};
    // In pieces up to one byte more than allowed, which tells a file that is
    // too large whatever size it claims; a small file costs no more than
    // its size.
    QByteArray bytes;
    // Stops once more than MaxFileSize bytes are held, or when a read yields nothing at end of
    // file or on error. Each read asks for at most 64 KiB and never past MaxFileSize + 1 in total,
    // so at most one byte beyond the limit is held.
    while (bytes.size() <= MaxFileSize) {
        const QByteArray piece = file.read(qMin<qint64>(ReadPiece, MaxFileSize + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    // An error that ended the loop early is reported here instead of returning partial bytes; *out
    // changes only on success.
    if (file.error() != QFileDevice::NoError)
        return {FileProblem::CannotRead, file.errorString()};
    *out = std::move(bytes);
    return {};
}

FileResult readIniBytes(const QByteArray &bytes, IniDocument *document)
{
    // Size is checked before content, so a file that is too large is reported as such even when it
    // is also not text. The reason stays empty, and fileProblemMessage supplies the text.
    if (bytes.size() > MaxFileSize)
        return {FileProblem::TooLarge, QString()};
    if (!looksLikeText(bytes))
        return {FileProblem::NotText, QString()};
    *document = IniDocument::fromBytes(bytes);
    return {};
}

FileResult saveConfiguration(const QString &path, const QString &programVersion, const DeviceConfig &config,
                             QByteArray *writtenSha256)
{
    IniDocument document;
    // An existing file is parsed first so that its other entries survive; if it cannot be read, is
    // too large or is not text, nothing is written.
    if (QFileInfo::exists(path)) {
        const FileResult read = readIniFile(path, &document);
        if (!read.ok())
            return read;
    }
    writeConfiguration(document, programVersion, config);

    const QByteArray bytes = document.toBytes();
    QString reason;
    if (!writeFileSafely(path, bytes, &reason))
        return {FileProblem::CannotWrite, reason};
    // The hash covers exactly the bytes that were written, hex-encoded in lowercase, and is set
    // only when the caller asked for it.
    if (writtenSha256)
        *writtenSha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return {};
}

LoadedConfiguration loadConfiguration(const QString &path)
{
    using Refusal = LoadedConfiguration::Refusal;
    LoadedConfiguration loaded;
    QByteArray bytes;
    loaded.file = readFileBytes(path, &bytes);
    IniDocument document;
    if (loaded.file.ok()) {
        // The hash is taken from the raw bytes before the text checks, so it is set even when
        // readIniBytes then refuses them.
        loaded.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        loaded.file = readIniBytes(bytes, &document);
    }
    if (!loaded.file.ok()) {
        loaded.refusal = Refusal::Unreadable;
        return loaded;
    }
    // The stored values are filled even for the refusals below, so refusalText can name the type
    // or the range index.
    loaded.stored = readConfiguration(document);
    // Type is checked before range, so a file that fails both checks is refused as WrongType.
    if (loaded.stored.type != QLatin1String(ProgramType))
        loaded.refusal = Refusal::WrongType;
    // The switching points are in the unit of the file's range; with a range
    // the selector does not know they would mean nothing.
    else if (!rangeRow(loaded.stored.config.rangeIndex))
        loaded.refusal = Refusal::UnknownRange;
    return loaded;
}

QString fileProblemMessage(const char *headlineKey, const QString &path, const FileResult &result)
{
    using i18n::rs;
    QString reason = result.reason;
    // These problems carry no reason of their own, so a translated one is used; other problems
    // keep the system's error text.
    if (result.problem == FileProblem::NotText)
        reason = rs("unit1.rskeintextdatei");
    else if (result.problem == FileProblem::TooLarge)
        reason = rs("unit1.rsdateizugross");
    // Three lines: the headline, the path with native separators, and the reason.
    return rs(headlineKey) + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason;
}

QString refusalText(const LoadedConfiguration &loaded, const QString &path)
{
    using i18n::rs;
    using Refusal = LoadedConfiguration::Refusal;
    switch (loaded.refusal) {
    case Refusal::None:
        break;
    case Refusal::Unreadable:
        return fileProblemMessage("unit1.rsnichtgeoeffnet", path, loaded.file);
    case Refusal::WrongType:
        // Appends the file's type as read, which is empty when the key is missing.
        return rs("unit1.rsdevicefalsch") + loaded.stored.type;
    case Refusal::UnknownRange:
        return rs("unit1.rsmessbereichdatei") + QString::number(loaded.stored.config.rangeIndex);
    }
    // Refusal::None yields an empty text.
    return QString();
}

} // namespace tavix::configfile
