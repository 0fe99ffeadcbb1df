#pragma once

// The signals that end a program from outside (SIGTERM at logout or
// shutdown, SIGINT, SIGHUP) as a Qt signal in the event loop, so that the
// program releases a forced output and keeps its settings before it ends.
// The handler only writes the signal's number to a socket pair; all work
// runs on the thread that made this object. Elsewhere than on Unix nothing
// is installed (Windows ends a session through the session manager).
// Plain module: QtCore only.

#include <QObject>

class QSocketNotifier;

namespace tavix {

class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; one object at a time.
    explicit ShutdownSignals(QObject *parent = nullptr);
    // Puts the handlers back that were there before.
    ~ShutdownSignals() override;

    bool installed() const { return m_notifier != nullptr; }

signals:
    void requested(int signalNumber);

private:
    void deliver();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tavix
