// What each platform's socket file gives the send and receive loops that
// both platforms share (sim_socket.cpp): one call's worth of transfer, and
// a wait for a socket to become ready.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim_socket {

// What one send or receive call did.
struct Transfer {
    enum Outcome { Moved, Interrupted, WouldBlock, Failed };
    Outcome outcome;
    size_t count;  // bytes moved
};

Transfer SendSome(intptr_t handle, const char* data, size_t size);
// A peer that has closed its end counts as failed.
Transfer ReceiveSome(intptr_t handle, char* buffer, size_t size);

enum class Wait { Read, Write };
// Whether the socket became ready within timeoutMs; a negative limit waits
// for ever.
bool WaitFor(intptr_t handle, Wait wait, int timeoutMs);

}  // namespace sim_socket
