// Feeds arbitrary bytes to the simulated stage's scene-file reader and to
// its "STAGE" request, and checks what they promise: a scene or a reason
// naming the file and line, never both; a scene's light shares stay finite
// and within 0..1 and its colonies bounded. The first byte picks the reader
// and the instrument model; STAGE requests that would read a file are left
// out (the file reader is fed directly).
#include <QByteArray>
#include <QList>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "SceneFile.h"
#include "StageRequest.h"

namespace {

void CheckScene(const zentrel::sim::TSimScene& scene) {
    using zentrel::test::Check;
    Check(scene.Colonies.size() <= size_t(zentrel::sim::MaxSceneColonies) + 60, "colonies bounded");
    for (const double x : {0.0, 1.3, -7.7, 44.9, 80.0})
        for (const double blur : {0.0, 0.1, 2.0}) {
            const double t = scene.Transmission(x, x / 2, blur);
            Check(std::isfinite(t) && t >= 0 && t <= 1.0 + 1e-9, "transmission is a share");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel::sim;
    using zentrel::test::Check;
    if (size == 0) return 0;
    const uint8_t model = uint8_t(2 + data[0] % 4);
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString reason;
    if (data[0] & 0x80) {
        const std::optional<TSimScene> scene = ParseSceneText(input, QStringLiteral("fuzz.txt"), model, reason);
        Check(scene.has_value() == reason.isEmpty(), "a scene or a reason");
        if (scene) CheckScene(*scene);
        else Check(reason.startsWith(QStringLiteral("fuzz.txt:")), "the reason names the file and line");
        return 0;
    }
    const QList<QByteArray> words = input.simplified().split(' ');
    if (words.contains("scene")) return 0;
    const std::optional<TStageRequest> request = ParseStageRequest(words, model, reason);
    Check(request.has_value() == reason.isEmpty(), "a scene or a reason");
    if (request) {
        Check(request->Side == 0 || request->Side == 1, "a side of the instrument");
        CheckScene(request->Scene);
    }
    return 0;
}
