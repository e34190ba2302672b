// The manual server's path resolver over arbitrary request targets, in a
// small site with a link out of it and a folder beside it whose name begins
// like the site's: whatever it finds is an existing file inside the site.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FuzzCheck.h"
#include "app/help/SorvelManualServer.h"

namespace {

QTemporaryDir* Folder = nullptr;

void Write(const QString& name) {
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    if (f.open(QIODevice::WriteOnly)) f.write("x");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = new QTemporaryDir;
    const QString d = Folder->path();
    Write(d + "/site/index.html");
    Write(d + "/site/guide/index.html");
    Write(d + "/site/guide/page.html");
    Write(d + "/outside.txt");
    Write(d + "/site-other/x");
    QFile::link(d + "/outside.txt", d + "/site/out.txt");
    QFile::link(d + "/site-other", d + "/site/other");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString site = Folder->path() + "/site";
    const std::optional<QString> file =
        zentrel::ResolveDocumentPath(site, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!file) return 0;
    const QString base = QFileInfo(site).canonicalFilePath() + '/';
    zentrel::test::Check(file->startsWith(base), "a file outside the site");
    zentrel::test::Check(QFileInfo(*file).isFile(), "not an existing file");
    zentrel::test::Check(QFileInfo(*file).canonicalFilePath() == *file, "not resolved");
    return 0;
}
