/*
 * Turns the words of a stage request into a side and a finished scene. An optional side letter is
 * consumed first, and the word after it picks a built-in scene, a seeded plate or a scene file.
 * Every failure fills reason and returns no request.
 */
#include "StageRequest.h"

#include "SceneFile.h"

namespace zentrel::sim {

std::optional<TStageRequest> ParseStageRequest(const QList<QByteArray>& words, uint8_t model, QString& reason) {
    TStageRequest request;
    qsizetype at = 0;
    // value() gives an empty array past the list's end, so a request without words reaches the
    // usage text. "B plate 7" leaves at = 1 and values = 1; a lone "A" makes values -1, which no
    // branch accepts.
    if (words.value(0) == "A" || words.value(0) == "B") request.Side = words[at++] == "B" ? 1 : 0;
    const QByteArray what = words.value(at);
    const qsizetype values = words.size() - at - 1;
    if ((what == "empty" || what == "dark-target" || what == "clear-target") && values == 0) {
        request.Scene = what == "empty" ? EmptyScene() : TargetScene(what == "dark-target", model, 0.0);
        return request;
    }
    if (what == "plate" && values == 1) {
        bool ok = false;
        const uint32_t seed = words[at + 1].toUInt(&ok);
        if (!ok) {
            reason = QStringLiteral("bad seed ") + QString::fromLatin1(words[at + 1].left(40));
            return std::nullopt;
        }
        request.Scene = ColonyPlate(seed);
        return request;
    }
    if (what == "scene" && values == 1) {
        std::optional<TSimScene> scene = ReadSceneFile(QString::fromLocal8Bit(words[at + 1]), model, reason);
        if (!scene) return std::nullopt;
        request.Scene = std::move(*scene);
        return request;
    }
    reason = QStringLiteral("usage: STAGE [A|B] empty|dark-target|clear-target|plate SEED|scene FILE");
    return std::nullopt;
}

}  // namespace zentrel::sim
