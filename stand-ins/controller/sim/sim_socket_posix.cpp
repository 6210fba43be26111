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

#include "sim_socket_io.h"
#include "sim_socket_shared.h"

using sim_socket::Loopback;
using sim_socket::Wait;

bool sim_socket::WaitFor(intptr_t handle, Wait wait, int timeoutMs)
{
    pollfd entry = {static_cast<int>(handle), static_cast<short>(wait == Wait::Read ? POLLIN : POLLOUT), 0};
    int ready;
    do
        ready = poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

ptrdiff_t sim_socket::SendSome(intptr_t handle, const char* data, size_t size)
{
    return send(static_cast<int>(handle), data, size, MSG_NOSIGNAL);
}

ptrdiff_t sim_socket::ReceiveSome(intptr_t handle, char* buffer, size_t size)
{
    return recv(static_cast<int>(handle), buffer, size, 0);
}

sim_socket::Stall sim_socket::LastStall()
{
    if (errno == EINTR)
        return Stall::Interrupted;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Stall::WouldBlock : Stall::Failed;
}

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
    if (!connected && errno == EINPROGRESS && sim_socket::WaitFor(handle, Wait::Write, timeoutMs)) {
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
    if (handle < 0 || !sim_socket::WaitFor(handle, Wait::Read, timeoutMs))
        return SimSocket();
    int client = accept4(handle, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return SimSocket();
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return SimSocket(client);
}
