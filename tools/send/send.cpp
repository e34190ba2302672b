// zentrel-send [--to CLASS] [--post] [--timeout MS] [--reply MS] MESSAGE [WPARAM [LPARAM]]
//
// Sends MESSAGE to the running Zentrel of this user and prints "answer N".
// MESSAGE is a number (decimal or 0x...), one of WM_NULL, UM_APPIDCHECK,
// UM_RESTOREAPPLICATION and UM_GETAPPHANDLE, or the name of a message the
// program registered (such as VelmarMessage). A numbered message goes to
// the program's top-level window of form class CLASS (default TStealth); a
// registered one to its handler. --post posts without waiting for an
// answer. --reply MS then waits up to MS for one message that the program
// posts back and prints "message NAME WPARAM LPARAM".
// Exit codes: 0 done, 1 no program or no such window, 2 usage, 3 no answer in time.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <map>

#include "platform/InstanceChannel.h"
#include "platform/InstanceLink.h"

using namespace zentrel;

namespace {

struct TOptions {
    QString To = QStringLiteral("TStealth");
    bool Post = false;
    int Timeout = 3000;
    int Reply = -1;
    unsigned Msg = 0;
    QString Name;  // a registered message
    qint64 WParam = 0;
    qint64 LParam = 0;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: zentrel-send [--to CLASS] [--post] [--timeout MS] [--reply MS] MESSAGE [WPARAM [LPARAM]]\n");
    return 2;
}

bool Number(const QString& text, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok, 0);
    return ok;
}

void SetMessage(const QString& text, TOptions& options) {
    static const std::map<QString, unsigned> known{{"WM_NULL", WM_NULL},
                                                   {"UM_APPIDCHECK", UM_APPIDCHECK},
                                                   {"UM_RESTOREAPPLICATION", UM_RESTOREAPPLICATION},
                                                   {"UM_GETAPPHANDLE", UM_GETAPPHANDLE}};
    qint64 number = 0;
    if (Number(text, number))
        options.Msg = static_cast<unsigned>(number);
    else if (auto it = known.find(text); it != known.end())
        options.Msg = it->second;
    else
        options.Name = text;
}

bool Parse(const QStringList& args, TOptions& options) {
    QStringList rest;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        qint64 n = 0;
        if (a == "--post") options.Post = true;
        else if (a == "--to" && i + 1 < args.size()) options.To = args[++i];
        else if (a == "--timeout" && i + 1 < args.size() && Number(args[++i], n)) options.Timeout = static_cast<int>(n);
        else if (a == "--reply" && i + 1 < args.size() && Number(args[++i], n)) options.Reply = static_cast<int>(n);
        else if (a.startsWith("--")) return false;
        else rest << a;
    }
    if (rest.isEmpty() || rest.size() > 3) return false;
    SetMessage(rest[0], options);
    return (rest.size() < 2 || Number(rest[1], options.WParam)) && (rest.size() < 3 || Number(rest[2], options.LParam));
}

int Run(const TOptions& options) {
    const QString folder = InstanceFolder([](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    TInstanceLink link;
    if (folder.isEmpty() || !link.Connect(InstanceSocketPath(folder, QStringLiteral("zentrel")), options.Timeout)) {
        std::fprintf(stderr, "zentrel-send: Zentrel does not run for this user\n");
        return 1;
    }
    HWND target = 0;
    if (options.Name.isEmpty()) {
        const auto found = link.Find(options.To, options.Timeout);
        if (!found) return std::fprintf(stderr, "zentrel-send: no answer within %d ms\n", options.Timeout), 3;
        if (*found == 0) return std::fprintf(stderr, "zentrel-send: no window %s\n", qPrintable(options.To)), 1;
        target = static_cast<HWND>(*found);
    }
    if (options.Post) {
        if (!link.Post(target, options.Msg, options.WParam, options.LParam, options.Name)) return 1;
    } else {
        const auto answer = link.Send(target, options.Msg, options.WParam, options.LParam, options.Name, options.Timeout);
        if (!answer) return std::fprintf(stderr, "zentrel-send: no answer within %d ms\n", options.Timeout), 3;
        std::printf("answer %lld\n", static_cast<long long>(*answer));
    }
    if (options.Reply < 0) return 0;
    const auto reply = link.WaitMessage(options.Reply);
    if (!reply) return std::fprintf(stderr, "zentrel-send: no message back within %d ms\n", options.Reply), 3;
    const QString name = reply->Name.isEmpty() ? QString::number(reply->Msg) : reply->Name;
    std::printf("message %s %lld %lld\n", qPrintable(name), static_cast<long long>(reply->WParam),
                static_cast<long long>(reply->LParam));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TOptions options;
    if (!Parse(QCoreApplication::arguments(), options)) return Usage();
    const int result = Run(options);
    std::fflush(stdout);
    return result;
}
