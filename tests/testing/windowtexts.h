/*
 * Walks an object and all its descendants depth first, storing each text under a key made of the
 * slash-separated object path plus the property or item index, so two snapshots of one window can
 * be compared key by key.
 */
#pragma once

// Every text a window shows, by object path and property: what a language
// switch must change and what switching back must restore.

#include <QComboBox>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTabWidget>
#include <QTreeWidget>

// Each child by its object name, or by its class and place when it has none.
inline void collectTexts(QObject *object, const QString &path, QMap<QString, QString> &texts)
{
    // A property the object lacks yields an invalid QVariant and is skipped, so one list serves
    // every widget class.
    static const char *const properties[] = {
        "windowTitle", "text", "title", "plainText", "toolTip", "statusTip", "whatsThis", "accessibleName",
        "accessibleDescription", "placeholderText", "prefix", "suffix", "specialValueText", "currentText"};
    for (const char *name : properties) {
        const QVariant value = object->property(name);
        if (value.isValid())
            texts.insert(path + u'.' + QLatin1String(name), value.toString());
    }
    // Combo items, tab labels and tree header and cells are not properties, so they are read
    // through their own accessors and keyed by index.
    if (const auto *box = qobject_cast<QComboBox *>(object)) {
        for (int i = 0; i < box->count(); ++i)
            texts.insert(path + QStringLiteral(".item") + QString::number(i), box->itemText(i));
    }
    if (const auto *tabs = qobject_cast<QTabWidget *>(object)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts.insert(path + QStringLiteral(".tab") + QString::number(i), tabs->tabText(i));
    }
    if (const auto *tree = qobject_cast<QTreeWidget *>(object)) {
        for (int c = 0; c < tree->columnCount(); ++c)
            texts.insert(path + QStringLiteral(".header") + QString::number(c), tree->headerItem()->text(c));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            for (int c = 0; c < item->columnCount(); ++c)
                texts.insert(path + QStringLiteral(".row%1.%2").arg(i).arg(c), item->text(c));
        }
    }
    const QObjectList children = object->children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        // An unnamed child becomes its class name plus its index among siblings, such as
        // "QLabel3"; two children with the same object name share keys, and QMap::insert keeps the
        // later one's text.
        const QString name = children[i]->objectName().isEmpty()
            ? QString::fromLatin1(children[i]->metaObject()->className()) + QString::number(i)
            : children[i]->objectName();
        collectTexts(children[i], path + u'/' + name, texts);
    }
}
