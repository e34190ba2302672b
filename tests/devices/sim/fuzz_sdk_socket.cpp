// The readers of the SDK socket: the world's answer to a GPIO request line,
// its answer to a camera request line, and the stand-ins' reply reader. The
// first byte picks the reader. GPIO requests: any words give a reply, ERR
// for anything but the GPIO requests, and the chip's registers stay bytes.
// Camera requests (grabs left out: they render whole frames): a refused
// request changes no camera's features or write log. Replies: a reply read
// whole carries exactly the payload its line announced.
#include <unistd.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "SdkRequests.h"
#include "SimWorld.h"
#include "SimGpioChip.h"
#include "SimSdkClient.h"

namespace {

using namespace zentrel::sim;
using zentrel::test::Check;

void Request(const uint8_t* data, size_t size) {
    TSimGpioChip chip(false);
    const QByteArray line = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).simplified();
    const QList<QByteArray> words = line.split(' ');
    const TSimReply reply = AnswerGpioRequest(chip, words);
    const QByteArray command = words.value(1);
    const bool known = (command == "ID" && words.size() == 2) || (command == "R" && words.size() == 4) ||
                       (command == "W" && words.size() == 5);
    Check(known || !reply.Ok, "only the GPIO requests are answered OK");
    if (command == "R" && reply.Ok) {
        const int value = reply.Payload.toInt();
        Check(value >= 0 && value <= 0xFF, "registers hold bytes");
    }
}

// Every camera's feature lines and write log.
QByteArray CameraState(TSimWorld& world) {
    QByteArray state;
    for (const auto& camera : world.Cameras().All()) {
        for (const TSimFeature& f : camera->Features()) state += FeatureLine(f) + '\n';
        state += camera->Writes().join('\n').toUtf8() + '\n';
    }
    return state;
}

void CameraRequest(const uint8_t* data, size_t size) {
    static TSimWorld world;
    const QByteArray line = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).simplified();
    const QList<QByteArray> words = ("CAM " + line).split(' ');
    if (words.value(1) == "GRAB") return;
    for (const TSimCameraSettings& camera : DefaultCameras()) world.Cameras().Add(camera);
    const QByteArray before = CameraState(world);
    const TSimReply reply = AnswerSdkRequest(world, words);
    if (!reply.Ok) Check(CameraState(world) == before, "a refused camera request changes nothing");
}

void Reply(const uint8_t* data, size_t size) {
    if (size > 60000) return;  // one pipe buffer
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    [[maybe_unused]] const auto written = ::write(pipe[1], data, size);
    ::close(pipe[1]);
    bool ok = false;
    std::string payload;
    const bool read = ReadReply(pipe[0], ok, payload);
    ::close(pipe[0]);
    if (!read) return;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find('\n');
    Check(end != std::string::npos, "a reply has a line");
    Check(text.compare(0, ok ? 3 : 4, ok ? "OK " : "ERR ") == 0, "the status word is OK or ERR");
    Check(std::stoull(text.substr(text.find(' ') + 1, end)) == payload.size(), "payload as announced");
    Check(text.compare(end + 1, payload.size(), payload) == 0, "payload follows the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0: Request(data + 1, size - 1); break;
        case 1: Reply(data + 1, size - 1); break;
        default: CameraRequest(data + 1, size - 1); break;
    }
    return 0;
}
