// The controller library's links to this server, counted so that a test can
// see from outside whether the link a plug-in holds is still open: a client
// counts from its first API request until it closes, or until the server
// finds it closed while it holds that client's answer back.
#pragma once

#include <atomic>
#include <string>

class LibraryLinks {
public:
    // One client's place in the count.
    class Member {
    public:
        explicit Member(LibraryLinks& counted) : links(counted) {}
        ~Member() { Leave(); }
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;
        void Join();
        void Leave();

    private:
        LibraryLinks& links;
        bool joined = false;
        bool left = false;
    };

    // Takes the control command "links" (`ok N`: the links open now); false,
    // with `reply` untouched, for any other request.
    bool Control(const std::string& request, std::string& reply) const;

private:
    std::atomic<int> open{0};
};
