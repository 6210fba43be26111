#include "sim_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <mutex>

#include "sim_socket_io.h"
#include "sim_socket_shared.h"

namespace {

SOCKET Native(intptr_t handle) { return static_cast<SOCKET>(handle); }

using sim_socket::Loopback;
using sim_socket::Wait;

int ChunkSize(size_t size) { return size < INT_MAX ? static_cast<int>(size) : INT_MAX; }

// Sockets that never block: every wait goes through WaitFor and its limit.
bool MakeNonBlocking(SOCKET handle)
{
    u_long on = 1;
    return ioctlsocket(handle, FIONBIO, &on) == 0;
}

void DisableDelay(SOCKET handle)
{
    BOOL on = TRUE;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// A new socket that a child process does not inherit.
SOCKET NewStream()
{
    SOCKET handle = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    return handle;
}

}  // namespace

// select rather than WSAPoll: it reports a refused connect (in the error
// set) where WSAPoll would only let the limit run out.
bool sim_socket::WaitFor(intptr_t handle, Wait wait, int timeoutMs)
{
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(Native(handle), &ready);
    FD_SET(Native(handle), &failed);
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int count = select(0, wait == Wait::Read ? &ready : nullptr, wait == Wait::Write ? &ready : nullptr, &failed,
                       timeoutMs < 0 ? nullptr : &limit);
    return count > 0 && FD_ISSET(Native(handle), &ready);
}

ptrdiff_t sim_socket::SendSome(intptr_t handle, const char* data, size_t size)
{
    return send(Native(handle), data, ChunkSize(size), 0);
}

ptrdiff_t sim_socket::ReceiveSome(intptr_t handle, char* buffer, size_t size)
{
    return recv(Native(handle), buffer, ChunkSize(size), 0);
}

// A failed call of a socket that never blocks: it would have, or it failed.
sim_socket::Stall sim_socket::LastStall()
{
    return WSAGetLastError() == WSAEWOULDBLOCK ? Stall::WouldBlock : Stall::Failed;
}

// Winsock needs one start-up per process before any socket; a failed send
// already reports itself, no signal to ignore.
void SimSocket::PreparePlatform()
{
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

void SimSocket::Close()
{
    if (handle >= 0)
        closesocket(Native(handle));
    handle = -1;
    pending.clear();
}

SimSocket SimSocket::Listen(uint16_t& port)
{
    SOCKET handle = NewStream();
    if (handle == INVALID_SOCKET)
        return SimSocket();
    // Another program must not be able to take the port over.
    BOOL exclusive = TRUE;
    setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address = Loopback(0);
    int size = sizeof address;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(handle, 16) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0 || !MakeNonBlocking(handle)) {
        closesocket(handle);
        return SimSocket();
    }
    port = ntohs(address.sin_port);
    return SimSocket(static_cast<intptr_t>(handle));
}

SimSocket SimSocket::Connect(uint16_t port, int timeoutMs)
{
    SOCKET handle = NewStream();
    if (handle == INVALID_SOCKET)
        return SimSocket();
    if (!MakeNonBlocking(handle)) {
        closesocket(handle);
        return SimSocket();
    }
    sockaddr_in address = Loopback(port);
    bool connected = connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK &&
        sim_socket::WaitFor(static_cast<intptr_t>(handle), Wait::Write, timeoutMs)) {
        int error = 0;
        int size = sizeof error;
        connected = getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                    error == 0;
    }
    if (!connected) {
        closesocket(handle);
        return SimSocket();
    }
    DisableDelay(handle);
    return SimSocket(static_cast<intptr_t>(handle));
}

SimSocket SimSocket::Accept(int timeoutMs)
{
    if (handle < 0 || !sim_socket::WaitFor(handle, Wait::Read, timeoutMs))
        return SimSocket();
    SOCKET client = accept(Native(handle), nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return SimSocket();
    // An accepted socket takes the listener's non-blocking mode, but not
    // its inheritance flag.
    SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
    if (!MakeNonBlocking(client)) {
        closesocket(client);
        return SimSocket();
    }
    DisableDelay(client);
    return SimSocket(static_cast<intptr_t>(client));
}
