#include "SimSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <vector>
#include <stdexcept>

namespace zentrel::sim {

namespace {

bool SendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

}  // namespace

QByteArray EncodeReply(const TSimReply& reply) {
    return (reply.Ok ? "OK " : "ERR ") + QByteArray::number(reply.Payload.size()) + '\n' +
           reply.Payload;
}

TSimSocket::TSimSocket(const QString& path, TSimAnswer answer)
    : FPath(path), FAnswer(std::move(answer)) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        throw std::runtime_error("socket path too long: " + name.toStdString());
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ::unlink(name.constData());
    FListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListen, 16) != 0 || ::pipe2(FWake, O_CLOEXEC) != 0) {
        const std::string reason = std::strerror(errno);
        if (FListen >= 0) ::close(FListen);
        throw std::runtime_error("cannot listen at " + name.toStdString() + ": " + reason);
    }
    FThread = std::thread([this] { Run(); });
}

TSimSocket::~TSimSocket() {
    const char stop = 's';
    [[maybe_unused]] auto written = ::write(FWake[1], &stop, 1);
    FThread.join();
    ::close(FWake[0]);
    ::close(FWake[1]);
    ::close(FListen);
    ::unlink(FPath.toLocal8Bit().constData());
}

void TSimSocket::Run() {
    std::map<int, QByteArray> clients;  // connection -> bytes not yet a whole line
    for (;;) {
        std::vector<pollfd> watched{{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
        for (const auto& [fd, pending] : clients) watched.push_back({fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
        if (watched[0].revents) break;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) clients[client];
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents) continue;
            const int fd = watched[i].fd;
            if (!Serve(fd, clients[fd])) {
                ::close(fd);
                clients.erase(fd);
            }
        }
    }
    for (const auto& [fd, pending] : clients) ::close(fd);
}

bool TSimSocket::Serve(int client, QByteArray& pending) {
    char buffer[4096];
    const ssize_t n = ::read(client, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, n);
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QList<QByteArray> words = pending.left(end).simplified().split(' ');
        pending.remove(0, end + 1);
        if (!SendAll(client, EncodeReply(FAnswer(words)))) return false;
    }
    return pending.size() <= MaxRequest;
}

}  // namespace zentrel::sim
