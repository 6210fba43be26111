// A TCP stream on the loopback interface, reduced to what the simulated
// controller needs: listen, accept, connect, and one text line each way with
// a time limit. The only file that knows the platform's socket calls is its
// implementation, so a Win32 build swaps that file and nothing else.
#pragma once

#include <cstdint>
#include <string>

class SimSocket {
public:
    SimSocket() = default;
    ~SimSocket();
    SimSocket(SimSocket&& other) noexcept;
    SimSocket& operator=(SimSocket&& other) noexcept;
    SimSocket(const SimSocket&) = delete;
    SimSocket& operator=(const SimSocket&) = delete;

    // Listens on 127.0.0.1 at a port the system picks; `port` receives it.
    static SimSocket Listen(uint16_t& port);
    // Connects to 127.0.0.1:port, giving up after timeoutMs.
    static SimSocket Connect(uint16_t port, int timeoutMs);
    // Waits up to timeoutMs for a client; an invalid socket when none came.
    SimSocket Accept(int timeoutMs);

    bool Valid() const { return handle >= 0; }
    void Close();

    // Both give up after timeoutMs (a negative limit waits for ever) and on
    // a closed peer; a failed socket stays failed.
    bool SendAll(const std::string& data, int timeoutMs);
    // One line without its line feed.
    bool ReceiveLine(std::string& line, int timeoutMs);
    // Waits up to timeoutMs for the peer to close its end; true, and this
    // socket closed, when it did. Bytes that arrive meanwhile are kept for
    // ReceiveLine.
    bool WaitClosed(int timeoutMs);

    // Called once per process before the first socket: a peer that went away
    // must show up as a failed send, never as a signal that ends the process.
    static void PreparePlatform();

private:
    // Wide enough for a Winsock SOCKET; -1 stands for none on every platform.
    explicit SimSocket(intptr_t native) : handle(native) {}
    intptr_t handle = -1;
    std::string pending;
};
