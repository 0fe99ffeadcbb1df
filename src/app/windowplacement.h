#pragma once

// Where a secondary window opens: the first time centred over its owner, as
// dialogs open, and kept on the owner's screen; when it is already open it
// only comes to the front. Header only, for every library with windows.

#include <QScreen>
#include <QWidget>

namespace tavix {

inline void showOver(QWidget *window, const QWidget *owner)
{
    if (!window->isVisible()) {
        if (owner) {
            QPoint topLeft = owner->frameGeometry().center() - window->rect().center();
            // A window larger than its owner stays on the screen.
            if (const QScreen *screen = owner->screen()) {
                const QRect available = screen->availableGeometry();
                topLeft.setX(qMax(available.left(), qMin(topLeft.x(), available.right() - window->width())));
                topLeft.setY(qMax(available.top(), qMin(topLeft.y(), available.bottom() - window->height())));
            }
            window->move(topLeft);
        }
        window->show();
    }
    window->raise();
    window->activateWindow();
}

} // namespace tavix
