/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal requested through a socket pair. The handler
 * writes each signal's number as one byte into one end, and a QSocketNotifier on the other end
 * wakes the creating thread's event loop. deliver then emits requested once per byte read. The
 * pair and the previous handlers are file-scope globals, so the constructor installs only while no
 * pair is open, and the destructor restores the old handlers before closing both ends.
 */
#include "app/shutdownsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tavix {

#ifdef Q_OS_UNIX
namespace {

constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};
int g_pair[2] = {-1, -1};
struct sigaction g_previous[std::size(Watched)];

extern "C" void onShutdownSignal(int number)
{
    // Only what is safe in a signal handler: one write.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace
#endif

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    // A second object while a pair is open, or a failed socketpair, leaves m_notifier null, so
    // installed() is false and the destructor does nothing.
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pair) != 0)
        return;
    for (int fd : g_pair) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::deliver);
    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &action, &g_previous[i]);
#endif
}

ShutdownSignals::~ShutdownSignals()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : g_pair) {
        ::close(fd);
        fd = -1;
    }
#endif
}

void ShutdownSignals::deliver()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    ssize_t n = 0;
    // The sockets are non-blocking, so the loop ends when the socket is drained instead of waiting
    // for more bytes.
    while ((n = ::read(g_pair[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit requested(int(bytes[i]));
    }
#endif
}

} // namespace tavix
