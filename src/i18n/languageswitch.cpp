#include "i18n/languageswitch.h"

#include "i18n/languagefiles.h"
#include "i18n/messages.h"
#include "i18n/poreader.h"
#include "i18n/translationtables.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace tavix::i18n {

namespace {

// Answers the form texts. During a switch it can instead answer every text
// with a mark and the text's key, so that a window shows which of its texts
// its layout sets and from which German text.
class FormTranslator final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    static constexpr QChar Mark = QChar(0xFDD0); // a noncharacter, never in a real text

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        if (!context || !sourceText)
            return {};
        QString fullContext = QString::fromUtf8(context);
        if (disambiguation && *disambiguation)
            fullContext += QLatin1Char('|') + QString::fromUtf8(disambiguation);
        const QString key = formTextKey(fullContext, QString::fromUtf8(sourceText));
        if (marking) {
            const QString marked = Mark + key;
            marks.insert(marked);
            return marked;
        }
        return current.value(key);
    }

    // Installing it always announces a change of language.
    bool isEmpty() const override { return false; }

    // The text a marked key had in the language before the switch.
    QString previousText(const QString &marked) const
    {
        const QString key = marked.mid(1);
        const auto found = previous.constFind(key);
        return found != previous.constEnd() ? *found : key.mid(key.indexOf(QChar(4)) + 1);
    }

    QHash<QString, QString> current;
    QHash<QString, QString> previous;
    bool marking = false;
    mutable QSet<QString> marks;
};

struct SwitchState
{
    QPointer<FormTranslator> translator;
    QPointer<QTranslator> qtTranslator; // Qt's own texts; none where Qt has no catalogue
    QString qtCatalogue;                // the language and folder Qt's texts were asked in
    bool switching = false;
    QHash<QString, QString> previousMessageKeys; // text shown before -> resource key
};

SwitchState &state()
{
    static SwitchState s;
    return s;
}

FormTranslator &installedTranslator()
{
    SwitchState &s = state();
    if (!s.translator) {
        s.translator = new FormTranslator(QCoreApplication::instance());
        QCoreApplication::installTranslator(s.translator);
    }
    return *s.translator;
}

// Where a window shows a text: a text property of one of its objects, an
// item of a drop-down list or the caption of a tab.
struct TextSlot
{
    enum Kind { Property, ComboItem, TabText };
    QPointer<QObject> object;
    Kind kind = Property;
    const char *property = nullptr;
    int index = 0;
};

// The properties that a generated retranslateUi sets.
constexpr const char *TextProperties[] = {
    "windowTitle", "text", "title", "iconText", "toolTip", "statusTip", "whatsThis",
    "accessibleName", "accessibleDescription", "plainText", "placeholderText",
    "prefix", "suffix", "specialValueText",
};

void collectSlots(QObject *object, bool isRoot, QList<TextSlot> &slotList)
{
    // Another window answers the change itself.
    if (const auto *widget = qobject_cast<QWidget *>(object); !isRoot && widget && widget->isWindow())
        return;
    const QMetaObject *meta = object->metaObject();
    for (const char *name : TextProperties) {
        const int index = meta->indexOfProperty(name);
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        if (property.isReadable() && property.isWritable() && property.metaType().id() == QMetaType::QString)
            slotList.append({object, TextSlot::Property, name, 0});
    }
    if (const auto *box = qobject_cast<QComboBox *>(object)) {
        for (int i = 0; i < box->count(); ++i)
            slotList.append({object, TextSlot::ComboItem, nullptr, i});
    }
    if (const auto *tabs = qobject_cast<QTabWidget *>(object)) {
        for (int i = 0; i < tabs->count(); ++i)
            slotList.append({object, TextSlot::TabText, nullptr, i});
    }
    for (QObject *child : object->children())
        collectSlots(child, false, slotList);
}

QString readSlot(const TextSlot &slot)
{
    if (!slot.object)
        return {};
    switch (slot.kind) {
    case TextSlot::Property:
        return slot.object->property(slot.property).toString();
    case TextSlot::ComboItem:
        return static_cast<QComboBox *>(slot.object.data())->itemText(slot.index);
    case TextSlot::TabText:
        return static_cast<QTabWidget *>(slot.object.data())->tabText(slot.index);
    }
    return {};
}

void writeSlot(const TextSlot &slot, const QString &text)
{
    if (!slot.object)
        return;
    switch (slot.kind) {
    case TextSlot::Property:
        slot.object->setProperty(slot.property, text);
        break;
    case TextSlot::ComboItem:
        static_cast<QComboBox *>(slot.object.data())->setItemText(slot.index, text);
        break;
    case TextSlot::TabText:
        static_cast<QTabWidget *>(slot.object.data())->setTabText(slot.index, text);
        break;
    }
}

QStringList readSlots(const QList<TextSlot> &slotList)
{
    QStringList texts;
    texts.reserve(slotList.size());
    for (const TextSlot &slot : slotList)
        texts.append(readSlot(slot));
    return texts;
}

// A text that reads exactly as a resource string did before the switch reads
// as that string now.
QString followResourceString(const QString &text)
{
    const auto key = state().previousMessageKeys.constFind(text);
    if (key == state().previousMessageKeys.constEnd())
        return text;
    return MessageCatalogue::instance().text(*key);
}

// Qt's catalogue of a language, or none. QTranslator tries "de_DE", then
// "de", and the likely region of a bare language ("pt" finds "pt_BR").
QTranslator *loadQtCatalogue(const QString &language, const QString &programDir)
{
    const QString folders[] = {
        QDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
            .filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    for (const QString &folder : folders) {
        if (translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
            return translator.release();
    }
    return nullptr;
}

// An entry that gives a text its German source text changes nothing: the
// German text is what shows without it. Nor does a message the program
// never asks for.
void dropGermanEntries(TranslationTables &tables)
{
    for (auto it = tables.formTexts.begin(); it != tables.formTexts.end();) {
        const QString &key = it.key();
        if (*it == QStringView(key).mid(key.indexOf(QChar(4)) + 1))
            it = tables.formTexts.erase(it);
        else
            ++it;
    }
    // A key the program does not know is never asked for.
    for (auto it = tables.messages.begin(); it != tables.messages.end();) {
        const QString german = MessageCatalogue::germanText(it.key());
        if (german.isEmpty() || *it == german)
            it = tables.messages.erase(it);
        else
            ++it;
    }
}

void announceLanguageChange(TranslationTables tables, QTranslator *qtTranslator)
{
    SwitchState &s = state();
    FormTranslator &translator = installedTranslator();

    s.previousMessageKeys.clear();
    for (const MessageDefinition &definition : messageDefinitions()) {
        const QString key = QString::fromLatin1(definition.key);
        const QString shown = MessageCatalogue::instance().text(key);
        if (!shown.isEmpty() && !s.previousMessageKeys.contains(shown))
            s.previousMessageKeys.insert(shown, key);
    }

    translator.previous = std::move(translator.current);
    translator.current = std::move(tables.formTexts);
    MessageCatalogue::instance().setTranslations(std::move(tables.messages));
    if (s.qtTranslator) {
        QCoreApplication::removeTranslator(s.qtTranslator);
        delete s.qtTranslator;
    }
    s.qtTranslator = qtTranslator;
    if (qtTranslator)
        QCoreApplication::installTranslator(qtTranslator);

    // Qt posts the change to every window; deliver it now, so the windows
    // are re-labelled before the caller goes on.
    s.switching = true;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    s.switching = false;
    s.previousMessageKeys.clear();
}

} // namespace

LanguageLoad SetDefaultLang(const QString &language, const QStringList &catalogues, const QString &programName,
                            const QString &programDir)
{
    LanguageLoad load;
    load.catalogue = catalogueFor(catalogues, programName, language);
    TranslationTables tables;
    if (!load.catalogue.isEmpty()) {
        const PoCatalogue catalogue = readPoFile(load.catalogue);
        if (!catalogue.isComplete()) {
            load.error = catalogue.error;
            load.errorLine = catalogue.errorLine;
            qWarning("%s:%d: %s; the texts after it stay German", qPrintable(load.catalogue), load.errorLine,
                     qPrintable(load.error));
        }
        tables = translationTables(catalogue.entries);
    }
    // Without a catalogue of ours the texts are German, and so are Qt's.
    const QString qtLanguage = load.catalogue.isEmpty() ? QStringLiteral("de") : language;
    // A switch that changes no text (the German catalogue over the German
    // texts, as at every start in German) costs a walk over every window:
    // it is left out.
    dropGermanEntries(tables);
    SwitchState &s = state();
    const QString qtCatalogue = qtLanguage + QLatin1Char('\n') + programDir;
    if (s.translator && tables.formTexts == s.translator->current
        && tables.messages == MessageCatalogue::instance().translations() && qtCatalogue == s.qtCatalogue)
        return load;
    s.qtCatalogue = qtCatalogue;
    announceLanguageChange(std::move(tables), loadQtCatalogue(qtLanguage, programDir));
    return load;
}

void retranslateWindow(QWidget *window, const std::function<void()> &retranslateUi)
{
    SwitchState &s = state();
    if (!s.switching || !s.translator)
        return;

    QList<TextSlot> slotList;
    collectSlots(window, true, slotList);
    const QStringList before = readSlots(slotList);

    FormTranslator &translator = *s.translator;
    translator.marking = true;
    translator.marks.clear();
    retranslateUi();
    translator.marking = false;
    const QStringList marked = readSlots(slotList);

    retranslateUi();
    const QStringList after = readSlots(slotList);

    for (qsizetype i = 0; i < slotList.size(); ++i) {
        if (marked[i] != before[i]) {
            // The layout sets this text. What it set before the switch stays
            // its business; a text the program put there instead is kept.
            if (marked[i].startsWith(FormTranslator::Mark) && !translator.marks.contains(marked[i]))
                continue; // derived from another layout text (an action's tool tip)
            const QString previousLayout = marked[i].startsWith(FormTranslator::Mark)
                ? translator.previousText(marked[i]) : marked[i];
            if (before[i] == previousLayout)
                continue;
        }
        const QString text = followResourceString(before[i]);
        if (text != after[i])
            writeSlot(slotList[i], text);
    }
    translator.marks.clear();
}

} // namespace tavix::i18n
