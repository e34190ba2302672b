// Feeds arbitrary bytes to the stepper stage's reply checks (identification,
// prompt, relay probe) and checks what each promises about the bytes it
// accepts.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "devices/stages/vxm/VXMProtocol.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    using zentrel::test::Check;
    // The length is passed explicitly, so zero bytes in the input stay part of the reply instead
    // of ending it.
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    if (IsVersionReply(reply)) {
        const qsizetype end = reply.size() - 1;
        // For "1.23" plus a terminator, end is 4, so the digits sit at 0, 2 and 3 and the point at
        // 1.
        Check(end >= 4, "a version reply holds d.dd before its terminator");
        Check(IsDigit(reply[end - 4]) && reply[end - 3] == '.' && IsDigit(reply[end - 2]) &&
                  IsDigit(reply[end - 1]),
              "a version reply ends in d.dd");
    }
    if (IsDateReply(reply)) {
        const qsizetype end = reply.size() - 1;
        // The shortest case has end at 8, with the hyphens at 2 and 5.
        Check(end >= 8, "a date reply holds dd-dd-dd before its terminator");
        Check(reply[end - 6] == '-' && reply[end - 3] == '-', "a date reply has its hyphens");
    }
    const TMotorCount count = MotorCountOf(reply);
    Check((count == TMotorCount::mcOne) == reply.contains('2'), "a 2 means one motor");
    // This holds one way only: "24" contains a 4 but must count as one motor, because of the 2.
    Check(count != TMotorCount::mcTwo || reply.contains('4'), "two motors need a 4");
    Check(HoldsPrompt(reply, '^') == reply.contains('^'), "the prompt is found wherever it is");
    // Without the unsigned cast, a byte such as 0xCD would be negative where char is signed and
    // fail the comparison.
    if (IsRelayProbeReply(reply))
        Check(reply.size() >= 3 && static_cast<unsigned char>(reply[2]) >= 0xCD, "a probe reply has its third byte");
    return 0;
}
