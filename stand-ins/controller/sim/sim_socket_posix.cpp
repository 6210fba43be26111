#include "sim_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "sim_socket_shared.h"

namespace {

using sim_socket::kMaxLine;
using sim_socket::Loopback;
using sim_socket::Remaining;
using sim_socket::TakeLine;

bool WaitFor(int handle, short events, int timeoutMs)
{
    pollfd entry = {handle, events, 0};
    int ready;
    do
        ready = poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

void SimSocket::PreparePlatform() { signal(SIGPIPE, SIG_IGN); }

void SimSocket::Close()
{
    if (handle >= 0)
        close(handle);
    handle = -1;
    pending.clear();
}

SimSocket SimSocket::Listen(uint16_t& port)
{
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return SimSocket();
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(handle, 16) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(handle);
        return SimSocket();
    }
    port = ntohs(address.sin_port);
    return SimSocket(handle);
}

SimSocket SimSocket::Connect(uint16_t port, int timeoutMs)
{
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (handle < 0)
        return SimSocket();
    sockaddr_in address = Loopback(port);
    bool connected = connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!connected && errno == EINPROGRESS && WaitFor(handle, POLLOUT, timeoutMs)) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
        close(handle);
        return SimSocket();
    }
    int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return SimSocket(handle);
}

SimSocket SimSocket::Accept(int timeoutMs)
{
    if (handle < 0 || !WaitFor(handle, POLLIN, timeoutMs))
        return SimSocket();
    int client = accept4(handle, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return SimSocket();
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return SimSocket(client);
}

bool SimSocket::SendAll(const std::string& data, int timeoutMs)
{
    auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    while (handle >= 0 && sent < data.size()) {
        ssize_t count = send(handle, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(handle, POLLOUT, Remaining(start, timeoutMs)))
            continue;
        Close();
    }
    return handle >= 0;
}

bool SimSocket::ReceiveLine(std::string& line, int timeoutMs)
{
    auto start = std::chrono::steady_clock::now();
    while (handle >= 0) {
        if (TakeLine(pending, line))
            return true;
        char buffer[4096];
        ssize_t count = recv(handle, buffer, sizeof buffer, 0);
        if (count > 0 && pending.size() + static_cast<size_t>(count) <= kMaxLine) {
            pending.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(handle, POLLIN, Remaining(start, timeoutMs)))
            continue;
        Close();
    }
    return false;
}
