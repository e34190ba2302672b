#pragma once
// The user manual's own web server: serves the files of one folder, read
// only, over HTTP on 127.0.0.1 at a port the system picks, so that the help
// window and the default browser load the manual's scripts, style sheets and
// fonts, which they refuse from file addresses. Nothing outside the folder is
// served: a request path is decoded once, and its target, with every link
// resolved, must lie inside the folder, itself resolved the same way.
//
// Start and Stop run on the main thread; the requests are answered on the
// server's own threads, which see only a copy of the root made before they
// start. Stop waits for the server's threads, bounded by their short
// keep-alive and read time-outs.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zentrel {

class TManualServer {
public:
    TManualServer();
    ~TManualServer();
    TManualServer(const TManualServer&) = delete;
    TManualServer& operator=(const TManualServer&) = delete;

    // Serves RootDir; True while it runs. A folder already served keeps its
    // server and port; a folder without "index.html" gives False.
    bool Start(const QString& RootDir);
    void Stop();
    uint16_t Port() const { return FPort; }
    // The served folder with a closing "/", or empty.
    QString Root() const { return FRoot; }

private:
    struct TRunning;
    std::unique_ptr<TRunning> FServer;
    QString FRoot;
    uint16_t FPort = 0;
};

// The file a request target (as it came, with query and fragment) names in
// the folder Root, or none: the target is cut before "?" and "#", decoded
// once, refused with a NUL, "" means "index.html", a folder means its
// "index.html"; the file must exist and lie inside Root once every link of
// both is resolved.
std::optional<QString> ResolveDocumentPath(const QString& Root, std::string_view Target);
// The content type of a file by its extension, in any case.
const char* ManualContentType(const QString& FileName);

// The program-wide server: made on first use, freed by FreeManualServer at
// module end.
bool StartManualServer(const QString& RootDir);
bool ManualServerRunning();
// "http://127.0.0.1:<port>/<Page>" while running (an empty Page is
// "index.html", one leading "/" dropped); otherwise empty.
QString ManualServerURL(const QString& Page);
void FreeManualServer();

}  // namespace zentrel
