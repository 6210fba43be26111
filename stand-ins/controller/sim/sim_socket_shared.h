// What both socket layers share. Included after the platform's own socket
// headers, which declare sockaddr_in and the byte-order helpers.
#pragma once

#include <cstdint>

namespace sim_socket {

inline sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace sim_socket
