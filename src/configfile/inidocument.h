#pragma once

// An INI text kept line by line. Reading matches section and key names
// without regard to case; updating a key rewrites only that key's line, so
// comments, foreign sections and keys, blank lines, their order and the
// file's line ends stay byte for byte. (QSettings would reorder the keys and
// drop the comments.)

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tavix::configfile {

class IniDocument
{
public:
    // An empty document; lines it adds end with `lineEnd`.
    explicit IniDocument(QByteArray lineEnd = nativeLineEnd());

    // "\r\n" on Windows, "\n" elsewhere.
    static QByteArray nativeLineEnd();

    // Takes any bytes: lines that are neither a section, a "key=value" pair
    // nor a comment are kept and otherwise ignored. Lines end with CR LF, LF
    // or CR; a UTF-8 byte order mark is kept. Lines added later end like the
    // first line of the text, or natively when it has no line end at all.
    static IniDocument fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    // The value of the first such key, searching every section of that name
    // in file order; names are trimmed and compared without regard to case,
    // values trimmed.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Writes "key=value": over the line that value() reads, else as the last
    // key of the first section of that name, else in a new section at the end,
    // one empty line after the text before it.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n", "\r", or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;    // section or key name, trimmed
        QString value;   // key value, trimmed
    };

    static Line parseLine(QByteArray text, QByteArray end);
    qsizetype findKey(QStringView section, QStringView key) const;
    qsizetype findSection(QStringView section) const;
    void insertLine(qsizetype index, const QString &text);

    QList<Line> m_lines;
    QByteArray m_lineEnd;
    bool m_byteOrderMark = false;
};

} // namespace tavix::configfile
