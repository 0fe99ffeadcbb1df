#pragma once

// The form texts windows ask Qt to translate, recorded while they are made,
// and what a catalogue lacks of them, written as the PO entries to add.

#include "i18n/poreader.h"

#include <QByteArrayView>
#include <QSet>
#include <QStringList>
#include <QTranslator>

#include <functional>

// Records the (context, text) pairs of the contexts `wanted` picks and
// translates nothing. A disambiguation follows the context: "TForm1|note".
class RecordingTranslator final : public QTranslator
{
public:
    explicit RecordingTranslator(std::function<bool(QByteArrayView context)> wanted) : m_wanted(std::move(wanted)) {}

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int) const override
    {
        if (context && sourceText && m_wanted(QByteArrayView(context))) {
            QString fullContext = QString::fromUtf8(context);
            if (disambiguation && *disambiguation)
                fullContext += u'|' + QString::fromUtf8(disambiguation);
            texts.insert({fullContext, QString::fromUtf8(sourceText)});
        }
        return {};
    }
    bool isEmpty() const override { return false; }

    mutable QSet<std::pair<QString, QString>> texts;

private:
    std::function<bool(QByteArrayView)> m_wanted;
};

// A text as a PO file quotes it.
inline QString poString(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
    return u'"' + escaped + u'"';
}

// The recorded texts that have no finished translation in `po`, as PO
// entries ready to be translated, sorted.
inline QStringList untranslatedFormTexts(const tavix::i18n::PoCatalogue &po, const QSet<std::pair<QString, QString>> &texts)
{
    QSet<std::pair<QString, QString>> translated;
    for (const tavix::i18n::PoEntry &entry : po.entries) {
        if (entry.hasContext && !entry.isFuzzy() && !entry.translation().isEmpty())
            translated.insert({entry.context, entry.id});
    }
    QStringList missing;
    for (const auto &[context, text] : texts) {
        if (!translated.contains({context, text}))
            missing.append(QStringLiteral("msgctxt \"%1\"\nmsgid %2\nmsgstr \"\"").arg(context, poString(text)));
    }
    missing.sort();
    return missing;
}
