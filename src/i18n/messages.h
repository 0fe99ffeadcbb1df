#pragma once

// The program's message catalogue: every translatable text that is not part of
// a window layout, keyed as the translation catalogues key it ("unit1.rsname").
// Callers read a text at each use, so a language switch shows at the next use.

#include <QHash>
#include <QString>

#include <span>

namespace tavix::i18n {

struct MessageDefinition {
    const char *key;     // "unit1.rsname"
    const char *german;  // default text (UTF-8)
};

// All known messages with their German defaults, in catalogue order.
std::span<const MessageDefinition> messageDefinitions();

class MessageCatalogue
{
public:
    static MessageCatalogue &instance();

    // The current text of a key: the loaded translation when it has one,
    // otherwise the German default. An unknown key yields the key itself, so a
    // misspelt key is visible on screen instead of an empty text.
    QString text(QStringView key) const;

    // Replaces the loaded translations (key -> text). Keys that are not in the
    // catalogue are kept but never asked for; empty texts count as untranslated.
    void setTranslations(QHash<QString, QString> translations);
    void clearTranslations();
    const QHash<QString, QString> &translations() const { return m_translations; }
    // The German text of a key; empty for a key it does not know.
    static QString germanText(QStringView key);

private:
    MessageCatalogue() = default;
    QHash<QString, QString> m_translations;
};

// Shorthand used by the windows: rs("unit1.rsname").
inline QString rs(const char *key)
{
    return MessageCatalogue::instance().text(QString::fromLatin1(key));
}

} // namespace tavix::i18n
