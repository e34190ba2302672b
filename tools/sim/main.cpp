// zentrel-sim: the simulated instrument as a program.
//
//   zentrel-sim --links FOLDER [--socket PATH] [--seed N] [--time-factor F] NAME=KIND ...
//
// Publishes one line per NAME=KIND in FOLDER (the folder the program finds
// through ZENTREL_SIM_PORTS), prints "NAME PATH" for each, opens the SDK
// stand-ins' socket at PATH (found through ZENTREL_SIM_SOCKET) and prints
// "socket PATH", then "ready", and runs until SIGTERM or SIGINT, when it
// removes its links and its socket and ends.

#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <memory>

#include "LineKinds.h"
#include "SimLine.h"
#include "SimWorld.h"

namespace {

int Usage(const QString& problem) {
    std::fprintf(stderr, "zentrel-sim: %s\nusage: zentrel-sim --links FOLDER [--socket PATH] [--seed N] "
                 "[--time-factor F] NAME=KIND ...\nkinds: %s\n",
                 problem.toLocal8Bit().constData(),
                 zentrel::sim::LineKinds().join(", ").toLocal8Bit().constData());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zentrel::sim;
    // Blocked before any line starts its thread, so only sigwait sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    TSimOptions options;
    QStringList lines;
    QString socket;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--links" && hasValue) options.LinkFolder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--socket" && hasValue) socket = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--seed" && hasValue) options.Seed = QString(argv[++i]).toUInt(&ok);
        else if (arg == "--time-factor" && hasValue) options.TimeFactor = QString(argv[++i]).toDouble(&ok);
        else if (arg.contains('=')) lines.append(arg);
        else return Usage("unknown argument " + arg);
        if (!ok) return Usage("bad value for " + arg);
    }
    if (options.LinkFolder.isEmpty()) return Usage("--links is missing");

    try {
        TSimWorld world(options);
        for (const QString& lineArgument : lines) {
            const QString name = lineArgument.section('=', 0, 0), kind = lineArgument.section('=', 1);
            auto line = MakeLine(kind, world, name);
            if (!line) return Usage("unknown line kind " + kind);
            std::printf("%s %s\n", name.toLocal8Bit().constData(),
                        world.AddLine(std::move(line)).Path().toLocal8Bit().constData());
        }
        if (!socket.isEmpty()) {
            world.OpenSdkSocket(socket);
            std::printf("socket %s\n", socket.toLocal8Bit().constData());
        }
        std::printf("ready\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zentrel-sim: %s\n", error.what());
        return 1;
    }
    return 0;
}
