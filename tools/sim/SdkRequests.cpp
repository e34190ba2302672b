#include "SdkRequests.h"

#include "SimWorld.h"

namespace zentrel::sim {

namespace {

TSimReply Refuse(const QByteArray& reason) { return {false, reason}; }

// The words from `first` on as integers; false when one is not a number.
bool Numbers(const QList<QByteArray>& words, qsizetype first, std::vector<int>& values) {
    for (qsizetype i = first; i < words.size(); ++i) {
        bool ok = false;
        values.push_back(words[i].toInt(&ok));
        if (!ok) return false;
    }
    return true;
}

}  // namespace

TSimReply AnswerGpioRequest(TSimGpioChip& chip, const QList<QByteArray>& words) {
    const QByteArray command = words.value(1);
    std::vector<int> n;
    if (!Numbers(words, 2, n)) return Refuse("not a number");
    if (command == "ID" && n.empty()) return {true, QByteArray::number(TSimGpioChip::ChipID)};
    if (command == "R" && n.size() == 2) return {true, QByteArray::number(chip.Read(n[0], n[1]))};
    if (command == "W" && n.size() == 3) {
        chip.Write(n[0], n[1], n[2]);
        return {};
    }
    return Refuse("unknown GPIO request");
}

TSimReply AnswerSdkRequest(TSimWorld& world, const QList<QByteArray>& words) {
    if (words.value(0) == "GPIO") return AnswerGpioRequest(world.GpioChip(), words);
    return Refuse("unknown device");
}

}  // namespace zentrel::sim
