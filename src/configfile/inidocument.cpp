/*
 * Implements IniDocument as a list of Line records, each holding its raw bytes and line end next
 * to the parsed kind, name and value. fromBytes splits the input into lines and parseLine
 * classifies each one. value and setValue locate lines through findKey and findSection, and
 * setValue rewrites or inserts lines only through parseLine and insertLine, so the parsed fields
 * always match the text. toBytes joins text and end of every line, so an unchanged document gives
 * back exactly the bytes it was read from.
 */
#include "configfile/inidocument.h"

namespace tavix::configfile {

namespace {

bool sameName(QStringView a, QStringView b)
{
    // "[Device]" therefore matches a lookup of "device"; only ASCII-insensitive folding as Qt
    // defines it, no trimming here.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument::IniDocument(QByteArray lineEnd)
    : m_lineEnd(std::move(lineEnd))
{
}

QByteArray IniDocument::nativeLineEnd()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument document;
    QByteArrayView rest(bytes);
    // These three bytes are the UTF-8 byte order mark; they are remembered and stripped so the
    // first line parses as a section, and toBytes writes them back.
    if (rest.startsWith("\xEF\xBB\xBF")) {
        document.m_byteOrderMark = true;
        rest = rest.sliced(3);
    }
    bool lineEndSeen = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c != '\n' && c != '\r')
            continue;
        // A CR directly followed by LF is one line end, a lone CR or LF ends a line by itself: for
        // "a\r\nb" the first line gets "\r\n" and the index then skips the LF.
        const QByteArray end = (c == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n')
            ? QByteArrayLiteral("\r\n") : QByteArray(1, c);
        document.m_lines.append(parseLine(rest.sliced(start, i - start).toByteArray(), end));
        // Only the first line end seen sets m_lineEnd, so added lines end like the text's first
        // line; with no line end at all the constructor's native default stays.
        if (!lineEndSeen) {
            document.m_lineEnd = end;
            lineEndSeen = true;
        }
        i += end.size() - 1;
        start = i + 1;
    }
    // Bytes after the last line end form a line with an empty end; text that ends in a line end
    // adds no empty extra line.
    if (start < rest.size())
        document.m_lines.append(parseLine(rest.sliced(start).toByteArray(), QByteArray()));
    return document;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray bytes;
    if (m_byteOrderMark)
        bytes += "\xEF\xBB\xBF";
    for (const Line &line : m_lines)
        bytes += line.text + line.end;
    return bytes;
}

IniDocument::Line IniDocument::parseLine(QByteArray text, QByteArray end)
{
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    // Classification works on the decoded, trimmed text, while the raw bytes stay untouched in
    // line.text.
    const QString trimmed = QString::fromUtf8(line.text).trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        line.kind = Kind::Section;
        line.name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
        // A line without "=" or without a name is kept but means nothing.
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // equals > 0 rejects both a missing "=" (-1) and an empty name ("=x" gives 0), leaving
        // such lines as Other.
        if (equals > 0) {
            line.kind = Kind::Key;
            line.name = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
        }
    }
    return line;
}

qsizetype IniDocument::findKey(QStringView section, QStringView key) const
{
    // Keys above the first section belong to none.
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // Every header resets inSection, so a key is found only below a section of that name, and
        // the first match in file order wins even across repeated sections.
        if (line.kind == Kind::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == Kind::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

qsizetype IniDocument::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines[i].value;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString text = key + QLatin1Char('=') + value;
    if (const qsizetype i = findKey(section, key); i >= 0) {
        // The whole line is replaced, so spacing or a differently cased key name is lost, but the
        // line keeps its original end.
        m_lines[i] = parseLine(text.toUtf8(), m_lines[i].end);
        return;
    }
    if (const qsizetype header = findSection(section); header >= 0) {
        // After the section's last key, so comments and blank lines that lead
        // into the next section stay in front of it.
        qsizetype at = header + 1;
        // at starts just after the header, so a section without keys gets the new key directly
        // beneath it.
        for (qsizetype i = header + 1; i < m_lines.size() && m_lines[i].kind != Kind::Section; ++i) {
            if (m_lines[i].kind == Kind::Key)
                at = i + 1;
        }
        insertLine(at, text);
        return;
    }
    // One empty line separates the new section from preceding text; an empty document, or one
    // already ending in a blank line, gets none.
    if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
        insertLine(m_lines.size(), QString());
    insertLine(m_lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
    insertLine(m_lines.size(), text);
}

void IniDocument::insertLine(qsizetype index, const QString &text)
{
    // Only the last line can lack its line end.
    if (index > 0 && m_lines[index - 1].end.isEmpty())
        m_lines[index - 1].end = m_lineEnd;
    m_lines.insert(index, parseLine(text.toUtf8(), m_lineEnd));
}

} // namespace tavix::configfile
