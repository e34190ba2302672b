// The manual server against a real HTTP client: what it serves from a small
// site, what it refuses (other methods, anything outside the folder), its
// start and stop rules, and its binding to 127.0.0.1 alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "HttpClient.h"
#include "app/help/SorvelManualServer.h"

using namespace zentrel;
using zentrel::test::HttpRequest;
using zentrel::test::THttpReply;

namespace {

// Creates the parent folders as needed. A failed ASSERT leaves only this helper, not SetUp(), so
// the caller goes on after the failure is recorded.
void WriteFile(const QString& name, const QByteArray& text) {
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// <dir>/site is the manual; beside it a file outside, a folder whose name
// begins like the site's, and a folder without "index.html".
class ManualServerTest : public ::testing::Test {
protected:
    // The order of these members matters: site is built from dir, and server, declared last, is
    // destroyed before the folder it serves is removed.
    QTemporaryDir dir;
    QString site = dir.path() + "/site";
    TManualServer server;

    void SetUp() override {
        WriteFile(site + "/index.html", "<html>start</html>");
        WriteFile(site + "/page.html", "<html>page</html>");
        WriteFile(site + "/guide/index.html", "<html>guide</html>");
        WriteFile(site + "/Style.CSS", "body {}");
        WriteFile(site + "/notes.txt", "notes");
        WriteFile(site + "/manual.pdf", "%PDF-1.4");
        WriteFile(site + "/a space.html", "<html>space</html>");
        WriteFile(dir.path() + "/outside.txt", "secret");
        // "site-other" begins with "site", so a containment check that compares the paths without
        // a closing slash would let it through.
        WriteFile(dir.path() + "/site-other/x", "other");
        WriteFile(dir.path() + "/empty/page.html", "<html></html>");
        // link() takes the target first and the link's name second. Two links lead out of the site
        // and must be refused; the third stays inside and must be served.
        ASSERT_TRUE(QFile::link(dir.path() + "/outside.txt", site + "/link-out.txt"));
        ASSERT_TRUE(QFile::link(dir.path() + "/site-other", site + "/folder-out"));
        ASSERT_TRUE(QFile::link(site + "/page.html", site + "/link-in.html"));
        ASSERT_TRUE(server.Start(site));
    }

    // The path is appended as it stands, so it may be empty or hold dots and escapes that the
    // server has to deal with itself.
    THttpReply Get(const std::string& path, const std::string& method = "GET") {
        return HttpRequest("http://127.0.0.1:" + std::to_string(server.Port()) + path, method);
    }
};

}  // namespace

TEST_F(ManualServerTest, ServesFilesWithTheirTypes) {
    struct TCase {
        const char* Path;
        const char* Body;
        const char* Type;
    };
    // A folder gives its index page with or without the closing slash. The query is cut before
    // dots are resolved, so "?a=b/../../outside.txt" has no effect on the path, and ".." is
    // accepted while the result stays inside. The type lookup ignores the extension's case, and
    // ".pdf" falls to the general binary type.
    const TCase cases[] = {
        {"/", "<html>start</html>", "text/html; charset=utf-8"},
        {"", "<html>start</html>", "text/html; charset=utf-8"},
        {"/guide/", "<html>guide</html>", "text/html; charset=utf-8"},
        {"/guide", "<html>guide</html>", "text/html; charset=utf-8"},
        {"/page.html?x=1#top", "<html>page</html>", "text/html; charset=utf-8"},
        {"/page.html?a=b/../../outside.txt", "<html>page</html>", "text/html; charset=utf-8"},
        {"/a%20space.html", "<html>space</html>", "text/html; charset=utf-8"},
        {"/guide/../page.html", "<html>page</html>", "text/html; charset=utf-8"},
        {"/link-in.html", "<html>page</html>", "text/html; charset=utf-8"},
        {"/Style.CSS", "body {}", "text/css; charset=utf-8"},
        {"/notes.txt", "notes", "text/plain; charset=utf-8"},
        {"/manual.pdf", "%PDF-1.4", "application/octet-stream"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const THttpReply reply = Get(c.Path);
        // Without a completed exchange the checks below would mean nothing, and at() would throw
        // on the missing headers.
        ASSERT_EQ(reply.Curl, 0);
        EXPECT_EQ(reply.Status, 200);
        EXPECT_EQ(reply.Body, c.Body);
        EXPECT_EQ(reply.ContentType, c.Type);
        EXPECT_EQ(reply.Headers.at("content-disposition"), "inline");
        EXPECT_EQ(reply.Headers.at("cache-control"), "no-cache");
    }
}

TEST_F(ManualServerTest, HeadGivesTheHeadersWithoutTheBody) {
    const THttpReply reply = Get("/page.html", "HEAD");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.ContentType, "text/html; charset=utf-8");
    // "<html>page</html>" has 6 + 4 + 7 = 17 characters: HEAD reports the size a GET would send.
    EXPECT_EQ(reply.Headers.at("content-length"), "17");
    EXPECT_EQ(reply.Body, "");
}

TEST_F(ManualServerTest, OtherMethodsAreNotAllowed) {
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        SCOPED_TRACE(method);
        const THttpReply reply = Get("/page.html", method);
        EXPECT_EQ(reply.Status, 405);
        EXPECT_EQ(reply.Body, "Method not allowed");
        EXPECT_EQ(reply.ContentType, "text/plain; charset=utf-8");
    }
}

TEST_F(ManualServerTest, NothingOutsideTheFolderIsServed) {
    // These targets climb out with plain or escaped dots and slashes, follow links, hold a NUL or
    // name nothing. For example, "/guide/..%2f..%2foutside.txt" decodes to
    // "/guide/../../outside.txt", which leaves guide and then the site. All get the same reply as
    // a missing page.
    for (const char* path : {"/../outside.txt", "/%2e%2e/outside.txt", "/%2E%2E/outside.txt",
                             "/guide/..%2f..%2foutside.txt", "/guide/%2e%2e/%2e%2e/outside.txt", "/../site-other/x",
                             "/..%2fsite-other/x", "/link-out.txt", "/folder-out/x", "/missing.html",
                             "/page.html%00.txt", "/%2fetc/passwd", "//etc/passwd", "/guide/missing/"}) {
        SCOPED_TRACE(path);
        const THttpReply reply = Get(path);
        EXPECT_EQ(reply.Status, 404);
        EXPECT_EQ(reply.Body, "Not found");
        EXPECT_EQ(reply.ContentType, "text/plain; charset=utf-8");
    }
}

TEST_F(ManualServerTest, ParallelRequestsAreServed) {
    constexpr int Clients = 12;
    // Sized before the threads start, so the vector never reallocates and each thread writes to
    // its own element. The index is captured by value because the loop goes on changing it.
    std::vector<THttpReply> replies(Clients);
    std::vector<std::thread> clients;
    for (int i = 0; i < Clients; ++i)
        clients.emplace_back([&, i] { replies[i] = Get(i % 2 ? "/page.html" : "/guide/"); });
    for (std::thread& t : clients) t.join();
    for (int i = 0; i < Clients; ++i) {
        EXPECT_EQ(replies[i].Status, 200);
        EXPECT_EQ(replies[i].Body, i % 2 ? "<html>page</html>" : "<html>guide</html>");
    }
}

TEST_F(ManualServerTest, BoundToTheLoopbackAddressAlone) {
    const THttpReply reply =
        HttpRequest("http://127.0.0.2:" + std::to_string(server.Port()) + "/index.html");
    EXPECT_NE(reply.Curl, 0);
    EXPECT_EQ(reply.Status, 0);
}

TEST_F(ManualServerTest, StartKeepsAServedFolderAndMovesToAnother) {
    const uint16_t port = server.Port();
    EXPECT_NE(port, 0);
    EXPECT_EQ(server.Root(), site + "/");
    // The same folder with a closing slash counts as already served: the server keeps running and
    // its port does not change.
    EXPECT_TRUE(server.Start(site + "/"));
    EXPECT_EQ(server.Port(), port);
    ASSERT_TRUE(server.Start(site + "/guide"));
    EXPECT_EQ(server.Root(), site + "/guide/");
    EXPECT_EQ(Get("/").Body, "<html>guide</html>");
    // The page exists in the former root, one level above the new one, so a 404 shows that the old
    // folder is no longer served.
    EXPECT_EQ(Get("/page.html").Status, 404);
}

TEST_F(ManualServerTest, AFolderWithoutStartPageStopsTheServer) {
    // Kept because Port() falls to 0 when the failed start stops the server; the old port is
    // needed to show that nothing answers there any more.
    const uint16_t port = server.Port();
    EXPECT_FALSE(server.Start(dir.path() + "/empty"));
    EXPECT_EQ(server.Port(), 0);
    EXPECT_EQ(server.Root(), "");
    EXPECT_NE(HttpRequest("http://127.0.0.1:" + std::to_string(port) + "/").Curl, 0);
    server.Stop();
    server.Stop();
    EXPECT_EQ(server.Port(), 0);
}

TEST_F(ManualServerTest, TheProgramWideServerGivesPageAddresses) {
    EXPECT_FALSE(ManualServerRunning());
    EXPECT_EQ(ManualServerURL("/scanning/exposure.html"), "");
    // This server is separate from the fixture's own, and both run at once on ports of their own.
    ASSERT_TRUE(StartManualServer(site));
    ASSERT_TRUE(ManualServerRunning());
    const QString url = ManualServerURL("/scanning/exposure.html");
    const QString prefix = "http://127.0.0.1:";
    ASSERT_TRUE(url.startsWith(prefix));
    const QString port = url.mid(prefix.size()).section(u'/', 0, 0);
    EXPECT_GT(port.toInt(), 0);
    // The address is built without looking for the file: this site has no "scanning" folder. The
    // leading slash is optional, and an empty page means the start page.
    EXPECT_EQ(url, prefix + port + "/scanning/exposure.html");
    EXPECT_EQ(ManualServerURL(""), prefix + port + "/index.html");
    EXPECT_EQ(ManualServerURL("guide/"), prefix + port + "/guide/");
    EXPECT_EQ(HttpRequest(ManualServerURL("page.html").toStdString()).Body, "<html>page</html>");
    FreeManualServer();
    EXPECT_FALSE(ManualServerRunning());
}

TEST_F(ManualServerTest, TheResolverCutsDecodesAndContains) {
    // The resolver returns paths with links resolved, and the temporary folder may itself lie
    // behind a link, so the expected paths start from the canonical one.
    const QString canonical = QFileInfo(site).canonicalFilePath();
    EXPECT_EQ(ResolveDocumentPath(site, ""), canonical + "/index.html");
    EXPECT_EQ(ResolveDocumentPath(site, "page.html#top?x"), canonical + "/page.html");
    EXPECT_EQ(ResolveDocumentPath(site, "/%2561"), std::nullopt);  // decoded once: "%61", no such file
    // The explicit length of 12 carries the NUL and the "x" after it; a plain literal would end at
    // the NUL and name an existing page.
    EXPECT_EQ(ResolveDocumentPath(site, std::string_view("/page.html\0x", 12)), std::nullopt);
    EXPECT_EQ(ResolveDocumentPath("", "/index.html"), std::nullopt);
    EXPECT_EQ(ResolveDocumentPath(dir.path() + "/gone", "/index.html"), std::nullopt);
}
