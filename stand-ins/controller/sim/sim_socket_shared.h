// What both socket layers share. Included after the platform's own socket
// headers, which declare sockaddr_in and the byte-order helpers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim_socket {

// No request or reply comes near this; a peer that sends more is dropped.
constexpr size_t kMaxLine = 1 << 20;

inline sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Milliseconds left of a limit that started at `start`; -1 for no limit.
inline int Remaining(std::chrono::steady_clock::time_point start, int timeoutMs)
{
    if (timeoutMs < 0)
        return -1;
    auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

// Moves the first whole line of `pending` (without its line feed) into
// `line`; false while no line feed has arrived.
inline bool TakeLine(std::string& pending, std::string& line)
{
    const size_t end = pending.find('\n');
    if (end == std::string::npos)
        return false;
    line.assign(pending, 0, end);
    pending.erase(0, end + 1);
    return true;
}

}  // namespace sim_socket
