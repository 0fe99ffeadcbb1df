/*
 * Turns one journal entry into a single compact JSON line and reads such a line back, checking its
 * form field by field. Actions and problems travel as the short keys in the two lookup tables, and
 * the same tables give the user's wording of an action. entryLine writes only what parseEntryLine
 * accepts: empty optional fields are left out, and absent checksums are written as null, so a
 * written entry reads back equal. parseEntryLine checks in order: size, strict UTF-8, byte order
 * mark, JSON object, version, then every field through FieldReader, which remembers the first bad
 * field's key. lineHash gives the lower-case hex digest that the next entry stores to chain the
 * lines.
 */
#include "journal/journalentry.h"

#include "compare/configfields.h"
#include "i18n/messages.h"
#include "tools/csv.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QSysInfo>

namespace tavix::journal {

using i18n::rs;

namespace {

// Pairs an action with the key stored in the file and the message key of its user text.
struct ActionName
{
    Action action;
    const char *key;
    const char *text; // message key
};

// actionKey, actionFromKey and actionText all scan this table. A stored key that is no longer
// listed makes every line carrying it fail with BadField on "act".
constexpr ActionName ActionNames[] = {
    {Action::Write, "write", "journal.rsschreiben"},
    {Action::Read, "read", "journal.rslesen"},
    {Action::Open, "open", "journal.rsoeffnen"},
    {Action::Save, "save", "journal.rsspeichern"},
    {Action::LoopCheck, "loopcheck", "journal.rsschleifenpruefung"},
    {Action::Commission, "commission", "journal.rsinbetriebnahme"},
};

// Pairs a problem with the key stored in a continuation's "problem" field.
struct ProblemName
{
    Problem problem;
    const char *key;
};

// A continuation whose problem key is missing from this table makes its line fail on "cont".
constexpr ProblemName ProblemNames[] = {
    {Problem::None, "none"},
    {Problem::Unreadable, "unreadable"},
    {Problem::MissingFile, "missingfile"},
    {Problem::TooLong, "toolong"},
    {Problem::InvalidUtf8, "utf8"},
    {Problem::NotJson, "json"},
    {Problem::BadField, "field"},
    {Problem::UnknownVersion, "version"},
    {Problem::Incomplete, "incomplete"},
    {Problem::Changed, "changed"},
    {Problem::Missing, "missing"},
    {Problem::Reordered, "reordered"},
};

// The keys of a line. QJsonDocument writes them in this alphabetical order.
namespace key {
// Read before every other field; any value but FormatVersion ends the parse.
constexpr QLatin1StringView Version("v");
constexpr QLatin1StringView Sequence("seq");
constexpr QLatin1StringView Previous("prev");
constexpr QLatin1StringView Time("time");
constexpr QLatin1StringView Action("act");
constexpr QLatin1StringView User("user");
constexpr QLatin1StringView Computer("host");
constexpr QLatin1StringView Manufacturer("mfr");
constexpr QLatin1StringView Product("prod");
constexpr QLatin1StringView Serial("serial");
constexpr QLatin1StringView Before("before");
constexpr QLatin1StringView After("after");
constexpr QLatin1StringView Path("path");
constexpr QLatin1StringView Sha256("sha256");
constexpr QLatin1StringView Tag("tag");
constexpr QLatin1StringView Changes("changes");
constexpr QLatin1StringView Configuration("config");
constexpr QLatin1StringView LoopCheck("loop");
constexpr QLatin1StringView Continues("cont");
constexpr QLatin1StringView File("file");
constexpr QLatin1StringView Problem("problem");
constexpr QLatin1StringView Line("line");
} // namespace key

// An absent checksum becomes JSON null; FieldReader::checksum turns null or a missing key back
// into nullopt.
QJsonValue checksumValue(const std::optional<quint16> &checksum)
{
    if (!checksum)
        return QJsonValue::Null;
    return compare::checksumText(*checksum);
}

// Accepts exactly 64 lower-case hex digits, the form lineHash produces; upper-case letters fail.
bool isHexDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// Reads the fields of one object; the first fault is kept and later reads
// give up.
class FieldReader
{
public:
    // Holds only a reference: the object must outlive the reader, as the locals in parseEntryLine
    // do.
    explicit FieldReader(const QJsonObject &object) : m_object(object) {}

    bool failed() const { return !m_fault.isEmpty(); }
    const QString &fault() const { return m_fault; }
    // Returns false always, so a check can return fail(...) directly; only the first name is kept.
    bool fail(QLatin1StringView name)
    {
        if (m_fault.isEmpty())
            m_fault = name;
        return false;
    }

    bool has(QLatin1StringView name) const { return m_object.contains(name); }

    // An optional field that is absent gives an empty string, the same value the writer leaves
    // out. A required field that is absent, or any value that is not a string (null included),
    // records the fault.
    QString text(QLatin1StringView name, bool required)
    {
        const QJsonValue value = m_object.value(name);
        if (value.isString())
            return value.toString();
        if (value.isUndefined() && !required)
            return QString();
        fail(name);
        return QString();
    }

    // The default handed to toInteger lies below the minimum, so a fraction or non-number fails
    // too: "seq": 2.5 gives 0 with minimum 1 and records a fault. On failure the minimum is
    // returned.
    qint64 integer(QLatin1StringView name, qint64 minimum)
    {
        const QJsonValue value = m_object.value(name);
        const qint64 number = value.toInteger(minimum - 1);
        if (!value.isDouble() || number < minimum) {
            fail(name);
            return minimum;
        }
        return number;
    }

    // Null or absent gives nullopt. Otherwise the value must be a six-character string "0x" plus
    // hex digits that equals what checksumValue writes for the parsed number, so only the writer's
    // exact spelling passes. Four hex digits always fit in quint16.
    std::optional<quint16> checksum(QLatin1StringView name)
    {
        const QJsonValue value = m_object.value(name);
        if (value.isNull() || value.isUndefined())
            return std::nullopt;
        const QString text = value.toString();
        bool ok = false;
        const uint number = text.mid(2).toUInt(&ok, 16);
        if (!value.isString() || text.size() != 6 || !text.startsWith(QLatin1String("0x")) || !ok
            || checksumValue(quint16(number)).toString() != text) {
            fail(name);
            return std::nullopt;
        }
        return quint16(number);
    }

    // Rows of `width` strings.
    QList<QStringList> rows(QLatin1StringView name, int width)
    {
        QList<QStringList> result;
        const QJsonValue value = m_object.value(name);
        if (value.isUndefined())
            return result;
        if (!value.isArray()) {
            fail(name);
            return result;
        }
        for (const QJsonValue &row : value.toArray()) {
            const QJsonArray cells = row.toArray();
            if (!row.isArray() || cells.size() != width) {
                fail(name);
                return {};
            }
            QStringList texts;
            for (const QJsonValue &cell : cells) {
                if (!cell.isString()) {
                    fail(name);
                    return {};
                }
                texts.append(cell.toString());
            }
            result.append(texts);
        }
        return result;
    }

private:
    const QJsonObject &m_object;
    QString m_fault;
};

} // namespace

// The table lookups below give an empty string or nullopt when nothing matches.
QString actionKey(Action action)
{
    for (const ActionName &n : ActionNames) {
        if (n.action == action)
            return QString::fromLatin1(n.key);
    }
    return QString();
}

std::optional<Action> actionFromKey(QStringView key)
{
    for (const ActionName &n : ActionNames) {
        if (key == QLatin1StringView(n.key))
            return n.action;
    }
    return std::nullopt;
}

// The text comes from the message catalogue in the user's language, so it is for display only and
// never stored.
QString actionText(Action action)
{
    for (const ActionName &n : ActionNames) {
        if (n.action == action)
            return rs(n.text);
    }
    return QString();
}

QString problemKey(Problem problem)
{
    for (const ProblemName &n : ProblemNames) {
        if (n.problem == problem)
            return QString::fromLatin1(n.key);
    }
    return QString();
}

std::optional<Problem> problemFromKey(QStringView key)
{
    for (const ProblemName &n : ProblemNames) {
        if (key == QLatin1StringView(n.key))
            return n.problem;
    }
    return std::nullopt;
}

// parseEntryLine formats the parsed time again and compares it with the stored text, so this
// function fixes the only spelling accepted.
QString entryTimeText(const QDateTime &time)
{
    return tools::isoDateTime(time);
}

// 64 lower-case hex characters, the form isHexDigest accepts for "prev".
QByteArray lineHash(QByteArrayView line)
{
    return QCryptographicHash::hash(line, QCryptographicHash::Sha256).toHex();
}

// The version, sequence, hash, time, action, device strings and both checksums are always written,
// even when empty or null. Other keys appear only when they hold something, which parseEntryLine
// reads back as the same empty values. The chain fields must be set before this is called.
QByteArray entryLine(const JournalEntry &e)
{
    QJsonObject object{
        {key::Version, FormatVersion},
        {key::Sequence, e.sequence},
        {key::Previous, QString::fromLatin1(e.previousHash)},
        {key::Time, entryTimeText(e.time)},
        {key::Action, actionKey(e.action)},
        {key::User, e.user},
        {key::Computer, e.computer},
        {key::Manufacturer, e.manufacturer},
        {key::Product, e.product},
        {key::Before, checksumValue(e.checksumBefore)},
        {key::After, checksumValue(e.checksumAfter)},
    };
    if (!e.serial.isEmpty())
        object.insert(key::Serial, e.serial);
    if (!e.path.isEmpty())
        object.insert(key::Path, e.path);
    if (!e.sha256.isEmpty())
        object.insert(key::Sha256, e.sha256);
    if (!e.tag.isEmpty())
        object.insert(key::Tag, e.tag);
    // Each change becomes a [field, old, new] triple and each setting a [field, text] pair, which
    // rows() reads back with widths 3 and 2.
    if (!e.changes.isEmpty()) {
        QJsonArray changes;
        for (const Change &c : e.changes)
            changes.append(QJsonArray{c.field, c.oldText, c.newText});
        object.insert(key::Changes, changes);
    }
    if (!e.configuration.isEmpty()) {
        QJsonArray settings;
        for (const Setting &s : e.configuration)
            settings.append(QJsonArray{s.field, s.text});
        object.insert(key::Configuration, settings);
    }
    if (!e.loopCheck.isEmpty())
        object.insert(key::LoopCheck, e.loopCheck);
    if (e.continues) {
        QJsonObject continues{{key::File, e.continues->file},
                              {key::Problem, problemKey(e.continues->problem)},
                              {key::Line, e.continues->line}};
        if (!e.continues->sha256.isEmpty())
            continues.insert(key::Sha256, e.continues->sha256);
        object.insert(key::Continues, continues);
    }
    // Compact output contains no line end; the caller adds it.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ParsedLine parseEntryLine(QByteArrayView line)
{
    ParsedLine result;
    // Stores the problem and detail and returns the result with no entry.
    const auto refuse = [&result](Problem problem, const QString &detail) {
        result.problem = problem;
        result.detail = detail;
        return result;
    };
    // Checked first, so an oversized line is never decoded or parsed.
    if (line.size() > MaxLineBytes)
        return refuse(Problem::TooLong, QString());
    // Qt's parser would take invalid UTF-8 in as replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line); // decodes only when taken
    if (utf8.hasError())
        return refuse(Problem::InvalidUtf8, QString());
    // Qt's parser passes over a byte order mark; the program never writes one.
    if (line.startsWith("\xEF\xBB\xBF"))
        return refuse(Problem::NotJson, QString());

    // On a syntax error the detail is Qt's message plus the byte offset, such as "... (12)".
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(Problem::NotJson, error.errorString() + QStringLiteral(" (%1)").arg(error.offset));
    // Valid JSON that is not an object, such as an array, is refused with no detail.
    if (!document.isObject())
        return refuse(Problem::NotJson, QString());
    const QJsonObject object = document.object();

    FieldReader fields(object);
    const QJsonValue version = object.value(key::Version);
    // JSON has only doubles, so 1.0 passes as version 1. Any other number is UnknownVersion with
    // the number as detail (1.5 gives "1.5"). A missing or non-numeric version is a BadField on
    // "v".
    if (version.toInteger(-1) != FormatVersion || !version.isDouble()) {
        if (version.isDouble())
            return refuse(Problem::UnknownVersion, version.toVariant().toString());
        return refuse(Problem::BadField, key::Version);
    }

    // From here on, faults only set the reader's fault and reading goes on. The reported field is
    // the first bad one in this reading order.
    JournalEntry e;
    e.sequence = fields.integer(key::Sequence, 1);
    // Required but may be empty, as in a file's first entry; otherwise it must be a lower-case
    // SHA-256 hex digest.
    const QString previous = fields.text(key::Previous, true);
    if (!previous.isEmpty() && !isHexDigest(previous))
        fields.fail(key::Previous);
    e.previousHash = previous.toLatin1();
    // Text that names the same moment but formats back differently fails, because it would not be
    // written the same way again.
    const QString time = fields.text(key::Time, true);
    e.time = QDateTime::fromString(time, Qt::ISODate);
    if (!e.time.isValid() || entryTimeText(e.time) != time)
        fields.fail(key::Time);
    const std::optional<Action> action = actionFromKey(fields.text(key::Action, true));
    if (!action)
        fields.fail(key::Action);
    // Write is only a placeholder; a missing or unknown action has already recorded a fault, so
    // the entry is refused.
    e.action = action.value_or(Action::Write);
    // Optional on reading, although entryLine always writes these four.
    e.user = fields.text(key::User, false);
    e.computer = fields.text(key::Computer, false);
    e.manufacturer = fields.text(key::Manufacturer, false);
    e.product = fields.text(key::Product, false);
    e.serial = fields.text(key::Serial, false);
    e.checksumBefore = fields.checksum(key::Before);
    e.checksumAfter = fields.checksum(key::After);
    e.path = fields.text(key::Path, false);
    e.sha256 = fields.text(key::Sha256, false);
    if (!e.sha256.isEmpty() && !isHexDigest(e.sha256))
        fields.fail(key::Sha256);
    e.tag = fields.text(key::Tag, false);
    for (const QStringList &row : fields.rows(key::Changes, 3))
        e.changes.append({row[0], row[1], row[2]});
    for (const QStringList &row : fields.rows(key::Configuration, 2))
        e.configuration.append({row[0], row[1]});
    // If present it must be an object; toObject gives an empty object when the key is absent.
    const QJsonValue loop = object.value(key::LoopCheck);
    if (!loop.isUndefined() && !loop.isObject())
        fields.fail(key::LoopCheck);
    e.loopCheck = loop.toObject();
    // The inner object has its own reader. Any fault inside it, an unknown problem key, an empty
    // file name or a malformed digest is reported only as "cont". The line may be 0, meaning the
    // whole file.
    const QJsonValue continues = object.value(key::Continues);
    if (!continues.isUndefined()) {
        const QJsonObject inner = continues.toObject();
        FieldReader reader(inner);
        Continuation c;
        c.file = reader.text(key::File, true);
        const std::optional<Problem> problem = problemFromKey(reader.text(key::Problem, true));
        c.problem = problem.value_or(Problem::None);
        c.line = reader.integer(key::Line, 0);
        c.sha256 = reader.text(key::Sha256, false);
        if (!continues.isObject() || reader.failed() || !problem || c.file.isEmpty()
            || (!c.sha256.isEmpty() && !isHexDigest(c.sha256)))
            fields.fail(key::Continues);
        e.continues = c;
    }
    // Any fault refuses the whole line, and the partly filled entry is thrown away.
    if (fields.failed())
        return refuse(Problem::BadField, fields.fault());
    result.entry = e;
    return result;
}

// On Windows only USERNAME is read; elsewhere the first non-empty of USER, LOGNAME and USERNAME.
// Empty when none is set.
QString currentUserName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
    return QString();
#endif
}

// On Windows COMPUTERNAME is preferred. Everywhere else, and when it is empty, Qt's host name is
// used.
QString computerName()
{
#ifdef Q_OS_WIN
    const QString name = qEnvironmentVariable("COMPUTERNAME");
    if (!name.isEmpty())
        return name;
#endif
    return QSysInfo::machineHostName();
}

} // namespace tavix::journal
