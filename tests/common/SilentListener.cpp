/*
 * Binds a loopback socket to port 0, so that the kernel picks a free port, and reads the number
 * back; nothing accepts, so clients connect and hear silence.
 */
#include "SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zentrel::test {

TSilentListener::TSilentListener() {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FSocket, 8) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    FPort = ntohs(address.sin_port);
}

TSilentListener::~TSilentListener() {
    // Also closes a socket whose bind or listen failed.
    if (FSocket >= 0) close(FSocket);
}

}  // namespace zentrel::test
