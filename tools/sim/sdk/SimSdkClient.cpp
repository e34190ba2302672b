/*
 * Sends one request line over a Unix-domain stream socket and reads back a status, a byte count
 * and that many bytes. Ask tries the connection it holds and, when that fails or the path has
 * changed, connects once more and repeats the request. Connect, Close and Exchange take no lock
 * themselves and rely on Ask holding it.
 */
#include "SimSdkClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zentrel::sim {

namespace {

bool ReadByte(int fd, char& c) { return ::read(fd, &c, 1) == 1; }

// send may take only part of the bytes, so the loop carries on from there. MSG_NOSIGNAL makes a
// closed peer an error return instead of a SIGPIPE, which by default ends the process.
bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

// The header is read byte by byte so that no payload is consumed with it: after "OK 5" and its LF,
// the five bytes are still in the socket.
bool ReadReply(int fd, bool& ok, std::string& payload) {
    std::string line;
    char c = 0;
    while (ReadByte(fd, c) && c != '\n') {
        line += c;
        if (line.size() > 32) return false;
    }
    const size_t blank = line.find(' ');
    if (c != '\n' || blank == std::string::npos) return false;
    const std::string status = line.substr(0, blank), count = line.substr(blank + 1);
    // Digits only, and at most ten, so stoull below can neither throw nor overflow.
    if ((status != "OK" && status != "ERR") || count.empty() ||
        count.find_first_not_of("0123456789") != std::string::npos || count.size() > 10)
        return false;
    const unsigned long long size = std::stoull(count);
    if (size > (1ull << 30)) return false;
    ok = status == "OK";
    // The payload grows by what arrives, from room for 16 MiB (a camera's
    // frame): a reply that announces more than it sends costs no more than
    // that and what it sends. A caller that keeps its payload string keeps
    // its room from reply to reply.
    payload.clear();
    payload.reserve(std::min<size_t>(size, 16u << 20));
    char chunk[65536];
    while (payload.size() < size) {
        const ssize_t n = ::read(fd, chunk, std::min<size_t>(sizeof chunk, size - payload.size()));
        if (n <= 0) return false;
        payload.append(chunk, size_t(n));
    }
    return true;
}

TSdkConnection::~TSdkConnection() { Close(); }

void TSdkConnection::Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
}

bool TSdkConnection::Connect(const std::string& path) {
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path shorter than sun_path keeps a terminating zero from the zeroed address.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FFd < 0) return false;
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    FPath = path;
    return true;
}

bool TSdkConnection::Exchange(const std::string& request, bool& ok, std::string& payload) {
    return FFd >= 0 && SendAll(FFd, request + '\n') && ReadReply(FFd, ok, payload);
}

TSdkAnswer TSdkConnection::Ask(const std::string& request, std::string& payload) {
    const char* variable = std::getenv("ZENTREL_SIM_SOCKET");
    const std::string path = variable ? variable : "";
    std::lock_guard guard(FLock);
    bool ok = false;
    if (path == FPath && Exchange(request, ok, payload)) return ok ? TSdkAnswer::Ok : TSdkAnswer::Refused;
    // A new world, or the old one went away: one fresh connection.
    FPath.clear();
    if (!Connect(path) || !Exchange(request, ok, payload)) {
        // Closing also discards a half-read reply, whose rest would otherwise be read as the next
        // header.
        Close();
        FPath.clear();
        return TSdkAnswer::NoWorld;
    }
    return ok ? TSdkAnswer::Ok : TSdkAnswer::Refused;
}

TSdkAnswer AskWorld(const std::string& request, std::string& payload) {
    static TSdkConnection connection;
    return connection.Ask(request, payload);
}

}  // namespace zentrel::sim
