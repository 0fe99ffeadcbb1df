#pragma once

// What a catalogue translates, split the way the program asks for it.
//
// Resource strings (the message catalogue) are found by their key
// ("unit1.rsname"), given as the entry's msgctxt or, when the entry has none,
// as a word of its reference comment ("#: unit1.rsname"); keys are compared
// in lower case. The msgid holds the German text.
//
// Form texts (captions, labels, menu items of the five windows) are found by
// the form's class name as msgctxt and the German text as msgid:
//     msgctxt "TForm1"
//     msgid "Schreiben"
//     msgstr "Write"
// A layout text that carries a disambiguation comment uses
// "TForm1|comment" as msgctxt.
//
// Fuzzy entries, entries with an empty msgstr and the header are not used, so
// their texts stay German. Where two entries translate the same text, the
// first wins. Plural entries count with their first form.

#include "i18n/poreader.h"

#include <QHash>
#include <QString>

namespace tavix::i18n {

struct TranslationTables
{
    QHash<QString, QString> messages;   // resource key -> text
    QHash<QString, QString> formTexts;  // formTextKey(context, German) -> text

    bool isEmpty() const { return messages.isEmpty() && formTexts.isEmpty(); }
};

QString formTextKey(QStringView context, QStringView germanText);

TranslationTables translationTables(const QList<PoEntry> &entries);

} // namespace tavix::i18n
