#include "SimSdkClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zentrel::sim {

namespace {

struct TConnection {
    std::mutex Lock;
    int Fd = -1;
    std::string Path;
};

TConnection& Connection() {
    static TConnection connection;
    return connection;
}

void Close(TConnection& c) {
    if (c.Fd >= 0) ::close(c.Fd);
    c.Fd = -1;
}

bool Connect(TConnection& c, const std::string& path) {
    Close(c);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    c.Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c.Fd < 0) return false;
    if (::connect(c.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close(c);
        return false;
    }
    c.Path = path;
    return true;
}

bool ReadByte(int fd, char& c) { return ::read(fd, &c, 1) == 1; }

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

bool Exchange(TConnection& c, const std::string& request, bool& ok, std::string& payload) {
    return c.Fd >= 0 && SendAll(c.Fd, request + '\n') && ReadReply(c.Fd, ok, payload);
}

}  // namespace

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
    if ((status != "OK" && status != "ERR") || count.empty() ||
        count.find_first_not_of("0123456789") != std::string::npos || count.size() > 10)
        return false;
    const unsigned long long size = std::stoull(count);
    if (size > (1ull << 30)) return false;
    ok = status == "OK";
    payload.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, payload.data() + got, size - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

TSdkAnswer AskWorld(const std::string& request, std::string& payload) {
    const char* variable = std::getenv("ZENTREL_SIM_SOCKET");
    const std::string path = variable ? variable : "";
    TConnection& c = Connection();
    std::lock_guard guard(c.Lock);
    bool ok = false;
    if (path == c.Path && Exchange(c, request, ok, payload))
        return ok ? TSdkAnswer::Ok : TSdkAnswer::Refused;
    // A new world, or the old one went away: one fresh connection.
    c.Path.clear();
    if (!Connect(c, path) || !Exchange(c, request, ok, payload)) {
        Close(c);
        c.Path.clear();
        return TSdkAnswer::NoWorld;
    }
    return ok ? TSdkAnswer::Ok : TSdkAnswer::Refused;
}

}  // namespace zentrel::sim
