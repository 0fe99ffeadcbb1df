/*
 * Reads a gettext PO text in two passes. First, a line-by-line Parser collects raw byte entries.
 * Then readPo finds the charset in the header entry and decodes every field with it. The Parser
 * keeps one entry in progress (current) and the field that the last keyword opened, so a
 * continuation string appends to that field's bytes. Comments wait as pending references and flags
 * until the next entry's first keyword. An entry is complete only when the next entry begins or
 * the text ends after its msgstr. readPoFile refuses a file over MaxCatalogueBytes before reading
 * it.
 */
#include "i18n/poreader.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace tavix::i18n {

namespace {

// An entry as it stands in the file, before its bytes are decoded.
struct RawEntry
{
    // The line of the entry's first keyword. Decoding errors and "ends inside an entry" are
    // reported at this line.
    int line = 0;
    // The two flags record whether the keyword appeared at all, so msgctxt "" is told apart from
    // no msgctxt.
    bool hasContext = false;
    bool hasId = false;
    QByteArray context;
    QByteArray id;
    QByteArray idPlural;
    // Holds one element per msgstr or msgstr[n]. Once it is not empty, the entry is in its
    // translation part, and the next msgctxt or msgid begins a new entry.
    QList<QByteArray> translations;
    QList<QByteArray> references;
    QList<QByteArray> flags;
};

// Newline is not in the set because the text is already split at '\n'.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the quoted string that starts at line[pos] and appends its unescaped
// bytes to out. Only blanks may follow the closing quote.
std::optional<QString> appendQuoted(const QByteArray &line, qsizetype pos, QByteArray &out)
{
    // pos must point at the opening quote. The bytes are appended raw and decoded later with the
    // header's charset.
    if (pos >= line.size() || line[pos] != '"')
        return QStringLiteral("a quoted string was expected");
    ++pos;
    for (;;) {
        if (pos >= line.size())
            return QStringLiteral("the string has no closing quote");
        const char c = line[pos++];
        if (c == '"')
            break;
        if (c != '\\') {
            out.append(c);
            continue;
        }
        // A backslash as the last byte of the line leaves the string unclosed.
        if (pos >= line.size())
            return QStringLiteral("the string has no closing quote");
        const char e = line[pos++];
        switch (e) {
        case 'n': out.append('\n'); break;
        case 't': out.append('\t'); break;
        case 'r': out.append('\r'); break;
        case 'a': out.append('\a'); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'v': out.append('\v'); break;
        case '\\': out.append('\\'); break;
        case '"': out.append('"'); break;
        case '\'': out.append('\''); break;
        case '?': out.append('?'); break;
        // At most two hex digits are taken, so "\x414" gives the byte 0x41 followed by '4'.
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos < line.size() && hexValue(line[pos]) >= 0) {
                value = value * 16 + hexValue(line[pos++]);
                ++digits;
            }
            if (digits == 0)
                return QStringLiteral("\\x without hex digits");
            out.append(static_cast<char>(value));
            break;
        }
        default:
            // Up to three octal digits are taken. "\777" is 511, which does not fit a byte and is
            // refused.
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                int digits = 1;
                while (digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7') {
                    value = value * 8 + (line[pos++] - '0');
                    ++digits;
                }
                if (value > 0xFF)
                    return QStringLiteral("octal escape beyond one byte");
                out.append(static_cast<char>(value));
                break;
            }
            return QStringLiteral("unknown escape \\%1").arg(QLatin1Char(e));
        }
    }
    // Only blanks may follow the closing quote. Anything else after it, a comment included, is a
    // fault.
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos < line.size())
        return QStringLiteral("text after the closing quote");
    return std::nullopt;
}

// Empty words are dropped, so "#, fuzzy,, c-format" yields two flags.
QList<QByteArray> words(const QByteArray &text, char separator)
{
    QList<QByteArray> result;
    for (const QByteArray &part : text.split(separator)) {
        const QByteArray word = part.trimmed();
        if (!word.isEmpty())
            result.append(word);
    }
    return result;
}

class Parser
{
public:
    // Parses the whole text; returns the completed entries. On a fault the
    // entries completed before it are returned and error/errorLine are set.
    QList<RawEntry> parse(const QByteArray &data)
    {
        QByteArray text = data;
        // The UTF-8 byte order mark is removed so that the first keyword is recognised.
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        // Lines are split at '\n' only; parseLine drops a trailing '\r', so CRLF text reads like
        // LF text.
        const QList<QByteArray> lines = text.split('\n');
        // Reading stops at the first fault. lineNumber is 1-based.
        for (qsizetype i = 0; i < lines.size() && error.isEmpty(); ++i) {
            lineNumber = static_cast<int>(i) + 1;
            parseLine(lines[i]);
        }
        // At the end, an entry with a msgstr is complete. One with a keyword but no msgstr is a
        // fault, reported at the entry's first line.
        if (error.isEmpty()) {
            if (hasTranslation())
                finishEntry();
            else if (current.hasContext || current.hasId)
                fail(QStringLiteral("the catalogue ends inside an entry"), current.line);
        } else if (hasTranslation() && !faultInEntry) {
            finishEntry(); // complete before the faulty line began another
        }
        return entries;
    }

    QString error;
    int errorLine = 0;

private:
    enum class Field { None, Context, Id, Plural, Translation };

    bool hasTranslation() const { return !current.translations.isEmpty(); }

    // A line of 0 means the line being parsed.
    void fail(const QString &message, int line = 0)
    {
        error = message;
        errorLine = line ? line : lineNumber;
    }

    void finishEntry()
    {
        entries.append(current);
        // Resetting clears hasContext and hasId, which the keyword checks rely on.
        current = RawEntry{};
    }

    // A new entry begins with its first keyword; the comments read since the
    // previous entry belong to it.
    void beginEntryIfNeeded()
    {
        if (hasTranslation())
            finishEntry();
        // Pending comments attach only at the entry's first keyword. For msgctxt followed by msgid
        // they go with the msgctxt, and the msgid does not take them again.
        if (!current.hasContext && !current.hasId) {
            current.line = lineNumber;
            current.references += pendingReferences;
            current.flags += pendingFlags;
            pendingReferences.clear();
            pendingFlags.clear();
        }
    }

    void parseComment(const QByteArray &line)
    {
        // A comment ends any continuation, so a string right after a comment is "outside an
        // entry".
        field = Field::None;
        // A comment between the keywords of an unfinished entry is dropped.
        if ((current.hasContext || current.hasId) && !hasTranslation())
            return; // a comment inside an entry says nothing about it
        // Only "#:" and "#," comments are kept; every other comment kind is ignored.
        if (line.startsWith("#:"))
            pendingReferences += words(line.mid(2), ' ');
        else if (line.startsWith("#,"))
            pendingFlags += words(line.mid(2), ',');
    }

    void parseLine(QByteArray line)
    {
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype pos = 0;
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        // A blank line also ends the open field, so a string after it fails, and a msgid_plural
        // after it fails too.
        if (pos == line.size()) {
            field = Field::None;
            return;
        }
        if (line[pos] == '#') {
            parseComment(line.mid(pos));
            return;
        }
        if (line[pos] == '"') {
            // A continuation string belongs to the open field, so a fault in it is a fault in the
            // current entry. With no open field, the string fails as outside an entry.
            faultInEntry = field != Field::None;
            QByteArray *target = fieldBytes();
            if (!target) {
                fail(QStringLiteral("a string outside an entry"));
                return;
            }
            if (const auto problem = appendQuoted(line, pos, *target))
                fail(*problem);
            return;
        }

        // The keyword ends at a blank or a quote, so msgid"x" reads like msgid "x".
        qsizetype end = pos;
        while (end < line.size() && !isBlank(line[end]) && line[end] != '"')
            ++end;
        const QByteArray keyword = line.mid(pos, end - pos);
        while (end < line.size() && isBlank(line[end]))
            ++end;
        // msgid_plural and msgstr lines continue the open entry. A fault on msgctxt or msgid
        // lines, which begin a new one, leaves the translated current entry complete.
        faultInEntry = (keyword == "msgid_plural" || keyword.startsWith("msgstr")) && field != Field::None;
        if (keyword != "msgctxt" && keyword != "msgid" && keyword != "msgid_plural" && keyword != "msgstr"
            && !keyword.startsWith("msgstr[")) {
            fail(QStringLiteral("unknown keyword"));
            return;
        }

        QByteArray value;
        if (const auto problem = appendQuoted(line, end, value)) {
            fail(*problem);
            return;
        }

        if (keyword == "msgctxt") {
            // msgctxt is allowed only when no entry is in progress, or when the current one
            // already has its msgstr.
            if (!hasTranslation() && (current.hasContext || current.hasId)) {
                fail(QStringLiteral("msgctxt inside an entry"));
                return;
            }
            beginEntryIfNeeded();
            current.hasContext = true;
            current.context = value;
            field = Field::Context;
        } else if (keyword == "msgid") {
            // msgid after msgctxt is fine because hasId is still false. A second msgid before any
            // msgstr is not.
            if (!hasTranslation() && current.hasId) {
                fail(QStringLiteral("msgid without msgstr before it"));
                return;
            }
            beginEntryIfNeeded();
            current.hasId = true;
            current.id = value;
            field = Field::Id;
        } else if (keyword == "msgid_plural") {
            // msgid_plural must follow msgid's strings directly; a comment or blank line between
            // them leaves field as None and fails.
            if (!current.hasId || hasTranslation() || field != Field::Id) {
                fail(QStringLiteral("msgid_plural not after msgid"));
                return;
            }
            current.idPlural = value;
            field = Field::Plural;
        } else {
            if (!current.hasId) {
                fail(QStringLiteral("msgstr without msgid"));
                return;
            }
            if (keyword == "msgstr") {
                // A plain msgstr is accepted only as the first translation.
                if (hasTranslation()) {
                    fail(QStringLiteral("a second msgstr"));
                    return;
                }
            } else {
                bool ok = false;
                // The text between "msgstr[" and the last character: "msgstr[12]" gives "12". The
                // index must equal the count of translations so far, so the forms run 0, 1, 2 in
                // order.
                const int index = keyword.mid(7, keyword.size() - 8).toInt(&ok);
                if (!keyword.endsWith(']') || !ok || index != current.translations.size()) {
                    fail(QStringLiteral("msgstr index out of order"));
                    return;
                }
            }
            current.translations.append(value);
            field = Field::Translation;
        }
    }

    QByteArray *fieldBytes()
    {
        switch (field) {
        case Field::Context: return &current.context;
        case Field::Id: return &current.id;
        case Field::Plural: return &current.idPlural;
        // last() exists because field becomes Translation only after a translation is appended.
        case Field::Translation: return &current.translations.last();
        case Field::None: break;
        }
        return nullptr;
    }

    QList<RawEntry> entries;
    RawEntry current;
    bool faultInEntry = false; // the faulty line was part of the current entry
    QList<QByteArray> pendingReferences;
    QList<QByteArray> pendingFlags;
    Field field = Field::None;
    int lineNumber = 0;
};

// The charset named by the header's Content-Type; empty when none is named.
QByteArray headerCharset(const QList<RawEntry> &entries)
{
    // The header is the first entry with no context, an empty msgid and a msgstr. Only that entry
    // is looked at.
    for (const RawEntry &entry : entries) {
        if (entry.hasContext || !entry.id.isEmpty() || entry.translations.isEmpty())
            continue;
        // From "Content-Type: text/plain; charset=UTF-8", this takes the text after "charset=" and
        // trims it, giving "UTF-8".
        for (const QByteArray &line : entry.translations.first().split('\n')) {
            const qsizetype at = line.toLower().indexOf("charset=");
            if (line.trimmed().toLower().startsWith("content-type:") && at >= 0)
                return line.mid(at + 8).trimmed();
        }
        break;
    }
    return {};
}

std::optional<QString> decode(QStringConverter::Encoding encoding, const QByteArray &bytes)
{
    // A fresh decoder is made for each field, so an error in one field does not carry into the
    // next.
    QStringDecoder decoder(encoding);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

PoCatalogue readPo(const QByteArray &data)
{
    PoCatalogue catalogue;
    Parser parser;
    const QList<RawEntry> raw = parser.parse(data);
    catalogue.error = parser.error;
    catalogue.errorLine = parser.errorLine;

    QByteArray charset = headerCharset(raw);
    // "CHARSET" is the placeholder that an unfilled gettext header template carries.
    if (charset.isEmpty() || charset == "CHARSET")
        charset = "UTF-8";
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding) {
        catalogue.error = QStringLiteral("unsupported charset %1").arg(QString::fromLatin1(charset));
        catalogue.errorLine = 1;
        return catalogue;
    }

    // Decoding stops at the first entry with invalid bytes. That entry and every later one are
    // dropped, and any earlier parser error is overwritten.
    for (const RawEntry &entry : raw) {
        PoEntry decoded;
        bool ok = true;
        const auto take = [&](const QByteArray &bytes, QString &out) {
            if (const auto text = decode(*encoding, bytes))
                out = *text;
            else
                ok = false;
        };
        decoded.hasContext = entry.hasContext;
        take(entry.context, decoded.context);
        take(entry.id, decoded.id);
        take(entry.idPlural, decoded.idPlural);
        for (const QByteArray &translation : entry.translations) {
            QString text;
            take(translation, text);
            decoded.translations.append(text);
        }
        // References and flags are decoded as UTF-8 whatever the header names.
        for (const QByteArray &reference : entry.references)
            decoded.references.append(QString::fromUtf8(reference));
        for (const QByteArray &flag : entry.flags)
            decoded.flags.append(QString::fromUtf8(flag));
        if (!ok) {
            catalogue.error = QStringLiteral("text that is not valid %1").arg(QString::fromLatin1(charset));
            catalogue.errorLine = entry.line;
            break;
        }
        catalogue.entries.append(decoded);
    }
    return catalogue;
}

PoCatalogue readPoFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PoCatalogue catalogue;
        catalogue.error = QStringLiteral("cannot open: %1").arg(file.errorString());
        return catalogue;
    }
    // The size is checked after opening. The read is also capped, so a file that grows after the
    // check is still cut at the limit.
    if (file.size() > MaxCatalogueBytes) {
        PoCatalogue catalogue;
        catalogue.error = QStringLiteral("larger than %1 bytes").arg(MaxCatalogueBytes);
        return catalogue;
    }
    return readPo(file.read(MaxCatalogueBytes));
}

} // namespace tavix::i18n
