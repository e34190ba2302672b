// zentrel-sim: the simulated instrument as a program.
//
//   zentrel-sim --links FOLDER [--socket PATH] [--seed N] [--time-factor F]
//               [--model N] [--stage "WORDS"] NAME=KIND ...
//   zentrel-sim --ask WORDS...
//
// Publishes one line per NAME=KIND in FOLDER (the folder the program finds
// through ZENTREL_SIM_PORTS), prints "NAME PATH" for each, opens the SDK
// stand-ins' socket at PATH (found through ZENTREL_SIM_SOCKET) and prints
// "socket PATH", then "ready", and runs until SIGTERM or SIGINT, when it
// removes its links and its socket and ends. --model names the instrument
// model (2 to 5, 2 when left out), --stage lays a scene on the stage at the
// start as the "STAGE" request does.
//
// With --ask it sends the words as one request to the simulator named by
// ZENTREL_SIM_SOCKET, prints the reply's payload and exits 0, or 1 when the
// reply is "ERR" or no simulator answers.

#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <memory>

#include "LineKinds.h"
#include "SdkRequests.h"
#include "SimLine.h"
#include "SimSdkClient.h"
#include "SimWorld.h"

namespace {

int Usage(const QString& problem) {
    std::fprintf(stderr, "zentrel-sim: %s\nusage: zentrel-sim --links FOLDER [--socket PATH] [--seed N] "
                 "[--time-factor F] [--model 2..5] [--stage \"WORDS\"] NAME=KIND ...\n"
                 "       zentrel-sim --ask WORDS...\nkinds: %s\n",
                 problem.toLocal8Bit().constData(),
                 zentrel::sim::LineKinds().join(", ").toLocal8Bit().constData());
    return 2;
}

// An instrument model of the simulator, 2 to 5.
uint8_t ParseModel(const char* text, bool& ok) {
    const uint model = QString(text).toUInt(&ok);
    ok = ok && model >= 2 && model <= 5;
    return uint8_t(model);
}

// One request to the simulator behind ZENTREL_SIM_SOCKET.
int Ask(int argc, char** argv, int first) {
    std::string request;
    for (int i = first; i < argc; ++i) request += (i > first ? " " : "") + std::string(argv[i]);
    std::string payload;
    const zentrel::sim::TSdkAnswer answer = zentrel::sim::AskWorld(request, payload);
    if (answer == zentrel::sim::TSdkAnswer::NoWorld) {
        std::fprintf(stderr, "zentrel-sim: no simulator answers at ZENTREL_SIM_SOCKET\n");
        return 1;
    }
    std::fwrite(payload.data(), 1, payload.size(), answer == zentrel::sim::TSdkAnswer::Ok ? stdout : stderr);
    std::fputc('\n', answer == zentrel::sim::TSdkAnswer::Ok ? stdout : stderr);
    return answer == zentrel::sim::TSdkAnswer::Ok ? 0 : 1;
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

    if (argc >= 3 && QString(argv[1]) == "--ask") return Ask(argc, argv, 2);
    TSimOptions options;
    QStringList lines;
    QString socket;
    QByteArray stage;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--links" && hasValue) options.LinkFolder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--socket" && hasValue) socket = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--seed" && hasValue) options.Seed = QString(argv[++i]).toUInt(&ok);
        else if (arg == "--time-factor" && hasValue) options.TimeFactor = QString(argv[++i]).toDouble(&ok);
        else if (arg == "--model" && hasValue) options.Model = ParseModel(argv[++i], ok);
        else if (arg == "--stage" && hasValue) stage = QByteArray("STAGE ") + argv[++i];
        else if (arg.contains('=')) lines.append(arg);
        else return Usage("unknown argument " + arg);
        if (!ok) return Usage("bad value for " + arg);
    }
    if (options.LinkFolder.isEmpty()) return Usage("--links is missing");

    try {
        TSimWorld world(options);
        if (!stage.isEmpty()) {
            const TSimReply reply = AnswerStageRequest(world.Optics(), stage.simplified().split(' '));
            if (!reply.Ok) return Usage("bad --stage: " + QString::fromLocal8Bit(reply.Payload));
        }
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
