// BlackholeListener: a listening socket whose accept queue is kept full, so a
// further SYN is dropped by the kernel and the client keeps retrying it.

#include "support/fake_backend.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fake {

namespace {

constexpr int kProbeTimeoutMs = 200;
constexpr int kMaxFillers = 64;

sockaddr_in loopback(quint16 port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Starts a non-blocking connect; returns the socket, or -1.
int startConnect(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when fd's connect finished (either way) within timeoutMs.
bool connectCompletes(int fd, int timeoutMs) {
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

}  // namespace

BlackholeListener::BlackholeListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof(addr);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_fd, 0) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_port = ntohs(addr.sin_port);
    // Fill the accept queue; the first connect that hangs proves it is full
    // and stays as a filler too (its SYN retries keep the queue busy).
    while (m_fillers.size() < kMaxFillers) {
        const int fd = startConnect(m_port);
        if (fd < 0) break;
        m_fillers.append(fd);
        if (!connectCompletes(fd, kProbeTimeoutMs)) {
            m_ready = true;
            break;
        }
    }
}

BlackholeListener::~BlackholeListener() {
    for (int fd : std::as_const(m_fillers)) ::close(fd);
    if (m_fd >= 0) ::close(m_fd);
}

bool BlackholeListener::isReady() const { return m_fd >= 0 && m_ready; }

quint16 BlackholeListener::port() const { return m_port; }

QString BlackholeListener::baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_port); }

}  // namespace fake
