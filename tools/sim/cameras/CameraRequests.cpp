/*
 * Answers the camera requests of the line protocol by finding the camera by serial and calling its
 * methods. AnswerCameraRequest handles the list and the lookup, then CameraWord checks the word
 * count and dispatches. Camera methods report success as an empty reason, which Answered turns
 * into a reply. The camera's own lock guards its state, so nothing is locked here.
 */
#include "CameraRequests.h"

#include "SimCameras.h"
#include "SimWorld.h"

namespace zentrel::sim {

namespace {

// An empty reason means success, so a camera method's result can be passed straight in.
TSimReply Answered(const QByteArray& reason) { return {reason.isEmpty(), reason}; }

TSimReply ListCameras(TSimWorld& world) {
    QByteArray lines;
    for (const auto& c : world.Cameras().All())
        lines += QByteArray::number(c->Serial()) + ' ' + QByteArray::fromStdString(c->Settings().Maker) + ' ' +
                 QByteArray::fromStdString(c->Settings().Model) + '\n';
    return {true, lines};
}

TSimReply FeatureLines(const TSimCamera& camera) {
    QByteArray lines;
    for (const TSimFeature& f : camera.Features()) lines += FeatureLine(f) + '\n';
    return {true, lines};
}

TSimReply GetFeature(const TSimCamera& camera, const QList<QByteArray>& words) {
    if (words.size() != 4) return {false, "GET takes a serial and a feature name"};
    const std::optional<TSimFeature> f = camera.Feature(words[3].toStdString());
    if (!f) return {false, "camera " + QByteArray::number(camera.Serial()) + " has no feature " + words[3]};
    return {true, FeatureLine(*f)};
}

TSimReply SetFeature(TSimCamera& camera, const QList<QByteArray>& words, bool withFlags) {
    // The count includes "CAM", the word, the serial and the name, so SET needs one value at index
    // 4 and SETF needs flags at 4 and a value at 5. Further words are further values.
    if (words.size() < (withFlags ? 6 : 5)) return {false, "too few words for " + words[1]};
    if (!withFlags) return Answered(camera.Write(words[3], words.mid(4)));
    bool ok = false;
    const uint32_t flags = words[4].toUInt(&ok);
    if (!ok) return {false, "flags not a number: " + words[4]};
    return Answered(camera.Write(words[3], words.mid(5), flags));
}

// Changes one knob in a copy of the present faults and writes the copy back, so the other knobs
// keep their settings. Only "none" resets them all.
TSimReply SetFault(TSimCamera& camera, const QList<QByteArray>& words) {
    const QByteArray knob = words.value(3);
    if (knob == "vanish" && words.size() == 4) {
        camera.Vanish();
        return {};
    }
    TSimCameraFaults f = camera.Faults();
    // Four words without a count pass as count 0, so "status" alone switches that fault off. With
    // five words the result of the number's conversion decides, and with more the request is
    // refused.
    bool ok = words.size() == 4;
    const int n = words.size() == 5 ? words[4].toInt(&ok) : 0;
    // "code" reads its word again as hexadecimal and overwrites ok, since a code such as 1F fails
    // the decimal conversion above.
    if (knob == "open" && words.size() == 4) f.FailOpen = true;
    else if (knob == "none" && words.size() == 4) f = {};
    else if (knob == "status" && ok) f.BadStatus = n;
    else if (knob == "short" && ok) f.ShortFrames = n;
    else if (knob == "corrupt" && ok) f.Corrupt = n;
    else if (knob == "timeout" && ok) f.TimeOuts = n;
    else if (knob == "code" && words.size() == 5) f.NextCode = words[4].toUInt(&ok, 16);
    else return {false, "unknown fault " + knob};
    // Checked before SetFaults, so a refused request leaves the knobs as they were.
    if (!ok || n < 0) return {false, "bad fault count " + words.value(4)};
    camera.SetFaults(f);
    return {};
}

TSimReply CameraWord(TSimWorld& world, TSimCamera& camera, const QList<QByteArray>& words) {
    const QByteArray& word = words[1];
    const qsizetype n = words.size();
    // Info, Features and Feature don't look at the vanished state themselves, so this check covers
    // them. FAULT still gets through.
    if (word != "FAULT" && camera.Vanished()) return {false, camera.Gone()};
    if (word == "INFO" && n == 3) return {true, camera.Info()};
    if (word == "OPEN" && n == 3) return Answered(camera.Open());
    if (word == "CLOSE" && n == 3) return Answered(camera.Close());
    if (word == "FEATURES" && n == 3) return FeatureLines(camera);
    if (word == "GET") return GetFeature(camera, words);
    if (word == "SET") return SetFeature(camera, words, false);
    if (word == "SETF") return SetFeature(camera, words, true);
    if (word == "STREAM" && n == 4 && (words[3] == "on" || words[3] == "off")) return Answered(camera.Stream(words[3] == "on"));
    // A fourth word can only be "be" here, so n == 4 serves as the flag for most significant byte
    // first.
    if (word == "GRAB" && (n == 3 || (n == 4 && words[3] == "be"))) return camera.Grab(world, n == 4);
    if (word == "FAULT") return SetFault(camera, words);
    if (word == "LOAD" && n == 4) {
        bool ok = false;
        const int channel = words[3].toInt(&ok);
        return ok ? Answered(camera.Load(channel)) : TSimReply{false, "channel not a number: " + words[3]};
    }
    return {false, "unknown camera request " + word + " or wrong word count"};
}

}  // namespace

TSimReply AnswerCameraRequest(TSimWorld& world, const QList<QByteArray>& words) {
    // LIST comes first because it carries no serial. value() yields an empty word when there is
    // none, so a bare "CAM" is refused instead of read out of range.
    if (words.value(1) == "LIST" && words.size() == 2) return ListCameras(world);
    if (words.size() < 3) return {false, "unknown camera request " + words.value(1)};
    bool ok = false;
    const uint32_t serial = words[2].toUInt(&ok);
    // The shared pointer keeps the camera alive through the request, even if it is removed or
    // replaced in the list while a grab waits.
    const std::shared_ptr<TSimCamera> camera = ok ? world.Cameras().Camera(serial) : nullptr;
    if (!camera) return {false, "no camera " + words[2]};
    return CameraWord(world, *camera, words);
}

}  // namespace zentrel::sim
