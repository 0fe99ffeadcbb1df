#pragma once

// What assistive technology reads of a widget: its accessible name and
// description, as Qt's accessibility interface reports them.

#include <QAccessible>
#include <QString>
#include <QWidget>

inline QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

inline QString accessibleDescription(QWidget *widget)
{
    QAccessibleInterface *face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Description) : QString();
}

// True when a screen reader hears `shown` from the widget, in its name or its description.
inline bool readsAloud(QWidget *widget, const QString &shown)
{
    return !shown.isEmpty() && (accessibleName(widget).contains(shown) || accessibleDescription(widget).contains(shown));
}
