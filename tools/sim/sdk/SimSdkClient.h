#pragma once
// The SDK stand-ins' side of the simulator's local socket (protocol in
// ../SimSocket.h). The socket is named by the environment variable
// ZENTREL_SIM_SOCKET, read at each connection; a connection is made again
// when the world behind it went away or the variable changed. Plain C++
// without Qt, so a stand-in library stays small.
//
// A camera stand-in keeps one TSdkConnection per open camera, so a grab that
// lasts its exposure holds up no other camera; AskWorld uses one connection
// shared by the whole library (the GPIO stand-in).

#include <mutex>
#include <string>

namespace zentrel::sim {

enum class TSdkAnswer { NoWorld, Ok, Refused };

// One connection to the world; one request at a time (a lock inside). Any thread.
class TSdkConnection {
public:
    TSdkConnection() = default;
    ~TSdkConnection();
    TSdkConnection(const TSdkConnection&) = delete;
    TSdkConnection& operator=(const TSdkConnection&) = delete;

    // Sends one request (without its LF) and gives the reply's payload.
    TSdkAnswer Ask(const std::string& request, std::string& payload);

private:
    bool Connect(const std::string& path);
    void Close();
    bool Exchange(const std::string& request, bool& ok, std::string& payload);

    std::mutex FLock;
    int FFd = -1;
    std::string FPath;
};

// The same over the library's one shared connection.
TSdkAnswer AskWorld(const std::string& request, std::string& payload);

// Reads one reply from the connection: "OK <n>" or "ERR <n>", LF, n bytes
// (at most 1 GiB); false when it is cut or malformed.
bool ReadReply(int fd, bool& ok, std::string& payload);

}  // namespace zentrel::sim
