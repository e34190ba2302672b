/*
 * Answers one request, already split into words, on behalf of the simulated world.
 * AnswerSdkRequest chooses the handler by the first word; the handlers check their words and then
 * read or change the chip, the optics or the pose. GPIO and stage requests are checked in full
 * before they change anything, so a refused one has no effect. The two queries share QuerySide,
 * which settles the side before they look at the world.
 */
#include "SdkRequests.h"

#include "SimWorld.h"
#include "cameras/CameraRequests.h"
#include "optics/InstrumentPose.h"
#include "optics/StageRequest.h"

namespace zentrel::sim {

namespace {

TSimReply Refuse(const QByteArray& reason) { return {false, reason}; }

// The words from `first` on as integers; false when one is not a number.
bool Numbers(const QList<QByteArray>& words, qsizetype first, std::vector<int>& values) {
    // toInt reads base 10, so a register has to be given as 129, since "0x81" is refused. With no
    // words from `first` on, the loop does not run and the result is true with an empty list,
    // which is what "GPIO ID" needs.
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

TSimReply AnswerStageRequest(TSimOptics& optics, const QList<QByteArray>& words) {
    QString reason;
    std::optional<TStageRequest> request = ParseStageRequest(words.mid(1), optics.Model(), reason);
    if (!request) return Refuse(reason.toLocal8Bit());
    // Side is 0 for A and 1 for B; model 5 alone has a B, and the test must come before SetScene.
    if (request->Side > (optics.Model() == 5 ? 1 : 0)) return Refuse("no side B on this instrument");
    optics.SetScene(request->Side, std::move(request->Scene));
    return {};
}

// The side named by words[1] (A when left out) of a query; -1 with the
// refusal's reason.
int QuerySide(TSimWorld& world, const QList<QByteArray>& words, QByteArray& reason) {
    // The fallback makes "POSE" and "POSE A" ask for the same side.
    const QByteArray side = words.value(1, "A");
    if (words.size() > 2 || (side != "A" && side != "B")) {
        reason = "usage: " + words.value(0) + " [A|B]";
        return -1;
    }
    if (side == "B" && world.Optics().Model() != 5) {
        reason = "no side B on this instrument";
        return -1;
    }
    return side == "B" ? 1 : 0;
}

TSimReply AnswerPoseRequest(TSimWorld& world, const QList<QByteArray>& words) {
    QByteArray reason;
    const int side = QuerySide(world, words, reason);
    if (side < 0) return Refuse(reason);
    const TSimPose pose = ReadPose(world, side);
    // Twelve significant digits: with the default six, 123.456789 would be sent as 123.457.
    return {true, QByteArray::number(pose.X, 'g', 12) + ' ' + QByteArray::number(pose.Y, 'g', 12)};
}

TSimReply AnswerSceneRequest(TSimWorld& world, const QList<QByteArray>& words) {
    QByteArray reason;
    const int side = QuerySide(world, words, reason);
    if (side < 0) return Refuse(reason);
    // Asked for once, so that the kind and the colony count below describe the same scene.
    const TSimSceneRef scene = world.Optics().Scene(side);
    switch (scene->Kind) {
        case TSimSceneKind::DarkTarget: return {true, "dark-target"};
        case TSimSceneKind::ClearTarget: return {true, "clear-target"};
        case TSimSceneKind::Plate: return {true, "plate " + QByteArray::number(qsizetype(scene->Colonies.size()))};
        case TSimSceneKind::Empty: break;
    }
    return {true, "empty"};
}

TSimReply AnswerSdkRequest(TSimWorld& world, const QList<QByteArray>& words) {
    if (words.value(0) == "GPIO") return AnswerGpioRequest(world.GpioChip(), words);
    if (words.value(0) == "STAGE") return AnswerStageRequest(world.Optics(), words);
    if (words.value(0) == "CAM") return AnswerCameraRequest(world, words);
    if (words.value(0) == "POSE") return AnswerPoseRequest(world, words);
    if (words.value(0) == "SCENE") return AnswerSceneRequest(world, words);
    return Refuse("unknown device");
}

}  // namespace zentrel::sim
