// The two readers of the SDK socket: the world's answer to a request line
// and the stand-ins' reply reader. The first byte picks the reader.
// Requests: any words give a reply, ERR for anything but the GPIO requests
// and the chip's registers stay bytes. Replies: a reply read whole carries
// exactly the payload its line announced.
#include <unistd.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "SdkRequests.h"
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
    if (data[0] & 1)
        Reply(data + 1, size - 1);
    else
        Request(data + 1, size - 1);
    return 0;
}
