// Feeds arbitrary bytes, cut into deliveries of arbitrary sizes, through the
// simulated rotary controller's command splitter and parser, and checks what
// they promise: commands are never empty and hold no separator, the commands
// with their separators plus the unfinished rest give back the input without
// its runs of separators, and a parsed operation comes from the command.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "RotaryCommands.h"

namespace {

bool IsSeparator(char c) { return c == ';' || c == '\n' || c == '\r'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel::sim;
    using zentrel::test::Check;
    if (size == 0) return 0;
    const qsizetype step = 1 + data[0] % 16;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray partial, joined;
    for (qsizetype at = 0; at < input.size(); at += step) {
        for (const QByteArray& command : TakeRotaryCommands(partial, input.mid(at, step))) {
            Check(!command.isEmpty(), "no empty command");
            for (char c : command) Check(!IsSeparator(c), "no separator inside a command");
            joined += command + ';';
            const TRotaryCommand parsed = ParseRotaryCommand(command);
            Check(parsed.Operation.size() <= 2, "operations of two letters");
            if (parsed.Valid && !parsed.Values.isEmpty()) Check(command.contains(parsed.Operation), "operation from the text");
        }
    }
    QByteArray expected;
    bool inRun = true;
    for (char c : input) {
        if (IsSeparator(c)) {
            if (!inRun) expected += ';';
            inRun = true;
        } else {
            expected += c;
            inRun = false;
        }
    }
    if (!inRun) expected.chop(partial.size());
    Check(joined == expected, "commands give back the input");
    return 0;
}
