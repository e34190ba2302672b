/*
 * Serves a folder of files to a browser on the same machine and builds the addresses that lead to
 * them. StartManualServer makes the one shared TManualServer, whose Start binds a port and then
 * hands it to a listener thread. Requests skip the library's own routing: HandleRequest turns the
 * target into a path with ResolveDocumentPath, reads the file whole and labels it through
 * ManualContentType. The port number is the sign of a running server, so ManualServerURL gives an
 * address only while it is not 0.
 */
#include "app/help/SorvelManualServer.h"

#include <httplib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/services/Syslogger.h"

namespace zentrel {

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";

struct TContentType {
    const char* Extension;
    const char* Type;
};

// Extensions stand here in lower case and without the dot, because ManualContentType lowers a
// file's suffix before it compares.
constexpr TContentType ContentTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "application/javascript; charset=utf-8"},
    {"mjs", "application/javascript; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"map", "application/json; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"xml", "application/xml; charset=utf-8"},
    {"txt", PlainText},
};

// The canonical form of a path (links and "." / ".." resolved), or empty
// when it does not exist.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// Whether Path is Base or lies below it, by whole path components.
bool Inside(const QString& Base, const QString& Path) {
    // The character after Base must be a separator: with Base "/m/site", the path "/m/site2/a"
    // starts with Base but has "2" at place 7 and is refused. The at() call stays in range, as a
    // path that starts with Base and differs from it is longer.
    return Path == Base || (Path.startsWith(Base) && (Base.endsWith(u'/') || Path.at(Base.size()) == u'/'));
}

void Answer(httplib::Response& res, int status, const char* text) {
    res.status = status;
    res.set_content(text, PlainText);
}

// Runs on the server's threads, so it works only from its arguments. HEAD takes the same way as
// GET, the reading of the file included.
void HandleRequest(const QString& root, const httplib::Request& req, httplib::Response& res) {
    const QByteArray method = QByteArray::fromStdString(req.method).toUpper();
    if (method != "GET" && method != "HEAD") return Answer(res, 405, "Method not allowed");
    const std::optional<QString> file = ResolveDocumentPath(root, req.target);
    QFile f(file.value_or(QString()));
    // A refused path and a file that cannot be opened get the same 404, so the answer does not
    // tell which it was.
    if (!file || !f.open(QIODevice::ReadOnly)) return Answer(res, 404, "Not found");
    res.status = 200;
    res.set_header("Content-Disposition", "inline");
    // The browser must ask again before it reuses a stored copy, so a page changed on disk shows
    // at its next load.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(f.readAll().toStdString(), ManualContentType(*file));
}

}  // namespace

std::optional<QString> ResolveDocumentPath(const QString& Root, std::string_view Target) {
    if (Root.isEmpty()) return std::nullopt;
    std::string_view text = Target;
    if (text.starts_with('/')) text.remove_prefix(1);
    // The cuts come before the decoding, so an encoded "%3F" stays part of the name: "/a%3Fb?x=1"
    // becomes "a?b". Without a "?" find gives npos and the whole text is kept.
    text = text.substr(0, text.find('?'));
    text = text.substr(0, text.find('#'));
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(text.data(), qsizetype(text.size())));
    if (decoded.contains('\0')) return std::nullopt;
    const QString relative = decoded.isEmpty() ? QStringLiteral("index.html") : QString::fromUtf8(decoded);
    const QString base = Canonical(Root);
    if (base.isEmpty()) return std::nullopt;
    // Links and ".." are resolved before Inside compares, so the check sees where the file really
    // lies and not how the request spelled it.
    QString target = Canonical(base + u'/' + relative);
    if (target.isEmpty() || !Inside(base, target)) return std::nullopt;
    // "index.html" may itself be a link that leads elsewhere, so the new target has to pass Inside
    // again.
    if (QFileInfo(target).isDir()) {
        target = Canonical(target + QStringLiteral("/index.html"));
        if (target.isEmpty() || !Inside(base, target)) return std::nullopt;
    }
    if (!QFileInfo(target).isFile()) return std::nullopt;
    return target;
}

const char* ManualContentType(const QString& FileName) {
    const QString extension = QFileInfo(FileName).suffix().toLower();
    for (const TContentType& t : ContentTypes)
        if (extension == QLatin1String(t.Extension)) return t.Type;
    return "application/octet-stream";
}

// A server bound to its port and the thread that accepts its connections.
struct TManualServer::TRunning {
    httplib::Server Server;
    std::thread Listener;
    // Set by the listener thread once listening has returned, and polled by the destructor on
    // another thread, hence atomic.
    std::atomic<bool> Ended{false};

    ~TRunning() {
        // stop() has no effect until the listener runs, so it is repeated
        // until the listener has ended; the listener ends once its
        // connections have (keep-alive 1 s, read and write time-outs 2 s).
        while (!Ended) {
            Server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Listener.join();
    }
};

TManualServer::TManualServer() = default;

TManualServer::~TManualServer() { Stop(); }

// The closing "/" is added before the comparison, so "/m/site" and "/m/site/" count as the same
// folder. A different folder stops the present server first, even if the new one is then refused
// for want of an "index.html".
bool TManualServer::Start(const QString& RootDir) {
    const QString root = RootDir.endsWith(u'/') ? RootDir : RootDir + u'/';
    if (FServer && FRoot == root) return true;
    Stop();
    if (!QFileInfo::exists(root + QStringLiteral("index.html"))) return false;
    FRoot = root;
    FServer = std::make_unique<TRunning>();
    httplib::Server& server = FServer->Server;
    server.set_keep_alive_timeout(1);
    server.set_read_timeout(2);
    server.set_write_timeout(2);
    // The lambda holds its own copy of root, so the server's threads never touch FRoot, which Stop
    // clears.
    server.set_pre_routing_handler([root](const httplib::Request& req, httplib::Response& res) {
        HandleRequest(root, req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0 || port > 65535) {
        LogIfStarted(QStringLiteral("The manual server could not bind a port on 127.0.0.1"));
        FServer->Ended = true;
        Stop();
        return false;
    }
    // The plain pointer stays valid for the thread's whole life, because the destructor of
    // TRunning joins the thread before the members go.
    FServer->Listener = std::thread([running = FServer.get()] {
        running->Server.listen_after_bind();
        running->Ended = true;
    });
    FPort = static_cast<uint16_t>(port);
    return true;
}

// The reset blocks until the listener has ended; only then are the port and root cleared. Without
// a server it does nothing, so Stop can be repeated.
void TManualServer::Stop() {
    FServer.reset();
    FPort = 0;
    FRoot.clear();
}

namespace {
std::unique_ptr<TManualServer> TheManualServer;
}

bool StartManualServer(const QString& RootDir) {
    if (!TheManualServer) TheManualServer = std::make_unique<TManualServer>();
    return TheManualServer->Start(RootDir);
}

bool ManualServerRunning() { return TheManualServer && TheManualServer->Port() != 0; }

// A Page of "/" gives an address ending in "/", which ResolveDocumentPath answers with
// "index.html". An anchor in Page passes through unchanged.
QString ManualServerURL(const QString& Page) {
    if (!ManualServerRunning()) return QString();
    QString page = Page.startsWith(u'/') ? Page.mid(1) : Page;
    if (Page.isEmpty()) page = QStringLiteral("index.html");
    return QStringLiteral("http://127.0.0.1:") + QString::number(TheManualServer->Port()) + u'/' + page;
}

void FreeManualServer() { TheManualServer.reset(); }

}  // namespace zentrel
