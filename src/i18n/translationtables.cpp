#include "i18n/translationtables.h"

namespace tavix::i18n {

namespace {

void insertFirst(QHash<QString, QString> &table, const QString &key, const QString &text)
{
    if (!table.contains(key))
        table.insert(key, text);
}

bool usable(const PoEntry &entry)
{
    return !entry.isHeader() && !entry.isFuzzy() && !entry.translation().isEmpty();
}

} // namespace

QString formTextKey(QStringView context, QStringView germanText)
{
    // The separator gettext itself puts between context and msgid.
    return context.toString() + QChar(4) + germanText.toString();
}

TranslationTables translationTables(const QList<PoEntry> &entries)
{
    TranslationTables tables;
    for (const PoEntry &entry : entries) {
        if (usable(entry) && entry.hasContext) {
            insertFirst(tables.messages, entry.context.toLower(), entry.translation());
            insertFirst(tables.formTexts, formTextKey(entry.context, entry.id), entry.translation());
        }
    }
    // A key named by msgctxt wins over the same key in a reference comment.
    for (const PoEntry &entry : entries) {
        if (usable(entry) && !entry.hasContext) {
            for (const QString &reference : entry.references)
                insertFirst(tables.messages, reference.toLower(), entry.translation());
        }
    }
    return tables;
}

} // namespace tavix::i18n
