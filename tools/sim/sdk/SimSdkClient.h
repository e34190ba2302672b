#pragma once
// The SDK stand-ins' side of the simulator's local socket (protocol in
// ../SimSocket.h). The socket is named by the environment variable
// ZENTREL_SIM_SOCKET, read at each connection; one connection is kept and
// made again when the world behind it went away or the variable changed.
// Plain C++ without Qt, so a stand-in library stays small. Any thread.

#include <string>

namespace zentrel::sim {

enum class TSdkAnswer { NoWorld, Ok, Refused };

// Sends one request (without its LF) and gives the reply's payload.
TSdkAnswer AskWorld(const std::string& request, std::string& payload);

// Reads one reply from the connection: "OK <n>" or "ERR <n>", LF, n bytes
// (at most 1 GiB); false when it is cut or malformed.
bool ReadReply(int fd, bool& ok, std::string& payload);

}  // namespace zentrel::sim
