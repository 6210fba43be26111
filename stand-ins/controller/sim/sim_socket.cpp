// The platform-neutral part of a socket: its ownership. Each platform's file
// opens, waits on and closes the handle itself.
#include "sim_socket.h"

#include <utility>

SimSocket::~SimSocket() { Close(); }

SimSocket::SimSocket(SimSocket&& other) noexcept : handle(other.handle), pending(std::move(other.pending))
{
    other.handle = -1;
}

SimSocket& SimSocket::operator=(SimSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        handle = other.handle;
        pending = std::move(other.pending);
        other.handle = -1;
    }
    return *this;
}
