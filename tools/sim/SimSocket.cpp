/*
 * Serves one-line text requests over a Unix domain socket, with one thread accepting and one more
 * for each connection. A connection's thread gathers bytes up to an LF, passes the line's words to
 * the answer function and sends the reply before it turns to the next line. Both kinds of thread
 * sleep in poll on their own descriptor and on a shared wake pipe; the byte written there is not
 * read back, so one write ends them all.
 */
#include "SimSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace zentrel::sim {

namespace {

// send may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL makes a
// departed client a false result instead of a SIGPIPE, which by default ends the process.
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

QByteArray ReplyLine(const TSimReply& reply) {
    return (reply.Ok ? "OK " : "ERR ") + QByteArray::number(reply.Payload.size()) + '\n';
}

QByteArray EncodeReply(const TSimReply& reply) { return ReplyLine(reply) + reply.Payload; }

TSimSocket::TSimSocket(const QString& path, TSimAnswer answer)
    : FPath(path), FAnswer(std::move(answer)) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Leaves room for the closing zero: with a sun_path of 108 bytes the longest path is 107.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        throw std::runtime_error("socket path too long: " + name.toStdString());
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ::unlink(name.constData());
    FListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListen, 16) != 0 || ::pipe2(FWake, O_CLOEXEC) != 0) {
        // Taken before close, which may change errno.
        const std::string reason = std::strerror(errno);
        if (FListen >= 0) ::close(FListen);
        throw std::runtime_error("cannot listen at " + name.toStdString() + ": " + reason);
    }
    FThread = std::thread([this] { Run(); });
}

TSimSocket::~TSimSocket() {
    // The wake pipe stays readable from here on: every thread sees it.
    const char stop = 's';
    [[maybe_unused]] auto written = ::write(FWake[1], &stop, 1);
    // The accepting thread ends first, so the list no longer changes while it is walked. The walk
    // holds no lock, because each client's thread needs FClientsLock to finish.
    FThread.join();
    for (TClient& client : FClients) client.Thread.join();
    for (TClient& client : FClients) ::close(client.Fd);
    ::close(FWake[0]);
    ::close(FWake[1]);
    ::close(FListen);
    ::unlink(FPath.toLocal8Bit().constData());
}

void TSimSocket::Run() {
    for (;;) {
        pollfd watched[2] = {{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) break;
        if (watched[0].revents) break;
        if (!(watched[1].revents & POLLIN)) continue;
        const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ReapFinished();
        std::lock_guard guard(FClientsLock);
        TClient& client = FClients.emplace_back();
        client.Fd = fd;
        client.Thread = std::thread([this, &client] { ServeClient(client); });
    }
}

void TSimSocket::ReapFinished() {
    std::lock_guard guard(FClientsLock);
    for (auto i = FClients.begin(); i != FClients.end();) {
        if (!i->Done) {
            ++i;
            continue;
        }
        // Done is set under this lock as the thread's last step, so the join does not wait for a
        // request in progress.
        i->Thread.join();
        ::close(i->Fd);
        i = FClients.erase(i);
    }
}

void TSimSocket::ServeClient(TClient& client) {
    QByteArray pending;  // bytes not yet a whole line
    for (;;) {
        pollfd watched[2] = {{FWake[0], POLLIN, 0}, {client.Fd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) break;
        if (watched[0].revents) break;
        if (watched[1].revents && !Serve(client.Fd, pending)) break;
    }
    ::shutdown(client.Fd, SHUT_RDWR);
    std::lock_guard guard(FClientsLock);
    client.Done = true;
}

bool TSimSocket::Serve(int client, QByteArray& pending) {
    char buffer[4096];
    const ssize_t n = ::read(client, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, n);
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        // Extra blanks and a CR before the LF vanish; a blank line gives one empty word, not an
        // empty list.
        const QList<QByteArray> words = pending.left(end).simplified().split(' ');
        pending.remove(0, end + 1);
        // The line and the payload apart: a frame is not copied once more.
        const TSimReply reply = FAnswer(words);
        if (!SendAll(client, ReplyLine(reply)) || !SendAll(client, reply.Payload))
            return false;
    }
    // Only an unfinished line is left here: 4096 bytes still wait for their LF, 4097 end the
    // connection.
    return pending.size() <= MaxRequest;
}

}  // namespace zentrel::sim
