// Feeds arbitrary bytes to the rotary controller's reply tests and checks
// what they promise: a controller reply is longer than 5 characters with
// "UMX" as its characters 3 to 5, an acknowledgement begins with '!', and
// neither depends on bytes beyond those it looks at.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "devices/stages/baby/BabyProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    using test::Check;
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool controller = IsRotaryControllerReply(reply);
    Check(controller == (size > 5 && data[2] == 'U' && data[3] == 'M' && data[4] == 'X'),
          "controller reply: UMX at characters 3 to 5 of more than 5");
    if (controller) Check(IsRotaryControllerReply(reply + "more"), "controller reply kept when longer");
    const bool acknowledged = IsRotaryAcknowledgement(reply);
    Check(acknowledged == (size > 0 && data[0] == '!'), "acknowledgement begins with !");
    Check(IsRotaryAcknowledgement(reply.left(1)) == acknowledged, "acknowledgement by its first byte");
    return 0;
}
