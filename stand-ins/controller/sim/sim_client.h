// One link to the server of a simulated controller instance, found through
// the port file in the instance's folder. The controller library, the console
// and tests use it; every call has a time limit, and a link that failed once
// stays closed until it is opened again.
#pragma once

#include <cstdint>
#include <string>

#include "sim_socket.h"

// The file in an instance folder that holds the server's port number.
std::string PortFilePath(const std::string& instanceDir);

class SimClient {
public:
    explicit SimClient(int limitMs = 500) : timeoutMs(limitMs) {}

    // Reads the port file and connects; false when there is no live server.
    bool Open(const std::string& instanceDir);
    void Close() { link.Close(); }
    bool IsOpen() const { return link.Valid(); }

    // Sends one request line and waits for the reply line. A reply that
    // starts with "ok" is a success; `reply` then holds the words after it.
    // Any other reply, or no reply in time, is a failure; only a missing or
    // late reply closes the link.
    bool Call(const std::string& request, std::string& reply);

    // The server's fault controls: it ends abruptly as the N-th API request
    // from now on arrives, or answers that request `milliseconds` late; N 0
    // takes the order back. Calls() is the number of API requests it has
    // answered since it started, -1 without an answer.
    bool DieAtCall(int64_t n);
    bool StallAtCall(int64_t n, int milliseconds);
    int64_t Calls();

private:
    int timeoutMs;
    SimSocket link;
};
