// What each platform's socket file gives the send and receive loops that
// both platforms share (sim_socket.cpp): single transfers, why one moved
// nothing, and a wait for a socket to become ready.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim_socket {

// One call of the platform's send or receive: the bytes moved; 0 when the
// peer has closed its end, less when the call failed and LastStall() says why.
ptrdiff_t SendSome(intptr_t handle, const char* data, size_t size);
ptrdiff_t ReceiveSome(intptr_t handle, char* buffer, size_t size);

enum class Stall { Interrupted, WouldBlock, Failed };
// Why the last failed call on this thread moved nothing.
Stall LastStall();

enum class Wait { Read, Write };
// Whether the socket became ready within timeoutMs; a negative limit waits
// for ever.
bool WaitFor(intptr_t handle, Wait wait, int timeoutMs);

}  // namespace sim_socket
