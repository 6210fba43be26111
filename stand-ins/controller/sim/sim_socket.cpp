// The platform-neutral part of a socket: its ownership and the loops that
// send and receive within a time limit. Each platform's file opens, waits on
// and closes the handle itself and makes the single transfers.
#include "sim_socket.h"

#include <chrono>
#include <utility>

#include "sim_socket_io.h"

namespace {

using sim_socket::Stall;
using sim_socket::Wait;
using Clock = std::chrono::steady_clock;

// No request or reply comes near this; a peer that sends more is dropped.
constexpr size_t kMaxLine = 1 << 20;

// Milliseconds left of a limit that started at `start`; -1 for no limit.
int Remaining(Clock::time_point start, int timeoutMs)
{
    if (timeoutMs < 0)
        return -1;
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

// Whether a transfer that moved nothing (`count` 0 or less) may be tried
// again: it was interrupted, or it would have blocked and the socket became
// ready in time. A closed peer is never waited for.
bool MayRetry(intptr_t handle, ptrdiff_t count, Wait wait, Clock::time_point start, int timeoutMs)
{
    if (count == 0)
        return false;
    const Stall stall = sim_socket::LastStall();
    return stall == Stall::Interrupted ||
           (stall == Stall::WouldBlock && sim_socket::WaitFor(handle, wait, Remaining(start, timeoutMs)));
}

// Moves the first whole line of `pending` (without its line feed) into
// `line`; false while no line feed has arrived.
bool TakeLine(std::string& pending, std::string& line)
{
    const size_t end = pending.find('\n');
    if (end == std::string::npos)
        return false;
    line.assign(pending, 0, end);
    pending.erase(0, end + 1);
    return true;
}

}  // namespace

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

bool SimSocket::SendAll(const std::string& data, int timeoutMs)
{
    const auto start = Clock::now();
    size_t sent = 0;
    while (handle >= 0 && sent < data.size()) {
        const ptrdiff_t count = sim_socket::SendSome(handle, data.data() + sent, data.size() - sent);
        if (count > 0)
            sent += static_cast<size_t>(count);
        else if (!MayRetry(handle, count, Wait::Write, start, timeoutMs))
            Close();
    }
    return handle >= 0;
}

bool SimSocket::ReceiveLine(std::string& line, int timeoutMs)
{
    const auto start = Clock::now();
    while (handle >= 0) {
        if (TakeLine(pending, line))
            return true;
        char buffer[4096];
        const ptrdiff_t count = sim_socket::ReceiveSome(handle, buffer, sizeof buffer);
        if (count > 0 && pending.size() + static_cast<size_t>(count) <= kMaxLine)
            pending.append(buffer, static_cast<size_t>(count));
        else if (count > 0 || !MayRetry(handle, count, Wait::Read, start, timeoutMs))
            Close();
    }
    return false;
}

bool SimSocket::WaitClosed(int timeoutMs)
{
    const auto start = Clock::now();
    while (handle >= 0) {
        const int left = Remaining(start, timeoutMs);
        if (left == 0 || !sim_socket::WaitFor(handle, Wait::Read, left))
            return false;
        char buffer[4096];
        const ptrdiff_t count = sim_socket::ReceiveSome(handle, buffer, sizeof buffer);
        if (count > 0 && pending.size() + static_cast<size_t>(count) <= kMaxLine)
            pending.append(buffer, static_cast<size_t>(count));
        else if (count >= 0 || sim_socket::LastStall() == Stall::Failed)
            Close();
    }
    return true;
}
