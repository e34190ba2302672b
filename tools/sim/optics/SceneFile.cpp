/*
 * Reads a scene description in two stages: the statements are first gathered and checked one by
 * one, then the scene is built from them in one go. ReadSceneFile bounds the size and hands the
 * bytes to ParseSceneText, which feeds each cleaned line to Statement. The first bad line ends the
 * parse with a reason, so no partly built scene gets out. Since building waits for the last line,
 * the order of statements after the kind hardly matters.
 */
#include "SceneFile.h"

#include <QFile>
#include <QList>
#include <cmath>
#include <numbers>

namespace zentrel::sim {

namespace {

// What the statements of a file ask for, before the scene is made.
struct TSceneText {
    QByteArray Kind;
    double Rotation = 0.0;
    double DotTransmission = 0.1;
    std::vector<TSimDotPlace> Omitted;
    // Unset differs from 0: without a seed the plate gets no random colonies, while seed 0 is a
    // valid seed.
    std::optional<uint32_t> Seed;
    std::vector<TSimDisc> Colonies;
};

bool Number(const QByteArray& word, double& value) {
    bool ok = false;
    value = word.toDouble(&ok);
    return ok && std::isfinite(value);
}

// One statement into text; an empty result when it is good, else the reason.
QString Statement(const QList<QByteArray>& w, TSceneText& text) {
    // The caller skips blank lines, so there is at least one word.
    const QByteArray& key = w[0];
    const bool isKind = key == "empty" || key == "dark-target" || key == "clear-target" || key == "plate";
    if (isKind) {
        if (w.size() != 1) return QStringLiteral("a kind takes no values");
        if (!text.Kind.isEmpty()) return QStringLiteral("a second kind");
        text.Kind = key;
        return {};
    }
    if (text.Kind.isEmpty()) return QStringLiteral("the kind must come first");
    const bool plate = text.Kind == "plate", forPlate = key == "seed" || key == "colony";
    const bool forTarget = key == "rotation" || key == "omit" || key == "dot-transmission";
    // An unknown word passes this test and is reported at the end of the chain.
    if ((forPlate && !plate) || (forTarget && !text.Kind.endsWith("-target")))
        return QString::fromLatin1(key) + QStringLiteral(" does not fit a scene of kind ") + QString::fromLatin1(text.Kind);
    double a = 0, b = 0, c = 0;
    if (key == "rotation") {
        if (w.size() != 2 || !Number(w[1], a)) return QStringLiteral("rotation takes one number");
        text.Rotation = a * std::numbers::pi / 180.0;
    } else if (key == "dot-transmission") {
        if (w.size() != 2 || !Number(w[1], a) || a < 0 || a > 1) return QStringLiteral("dot-transmission takes a share 0..1");
        text.DotTransmission = a;
    } else if (key == "omit") {
        bool ok1 = false, ok2 = false;
        // value() gives an empty array for a missing word, whose conversion fails, so reading
        // before the size check is harmless.
        const int ring = w.value(1).toInt(&ok1), dot = w.value(2).toInt(&ok2);
        if (w.size() != 3 || !ok1 || !ok2 || ring < 0 || dot < 0) return QStringLiteral("omit takes a ring and a dot");
        text.Omitted.push_back({ring, dot});
    } else if (key == "seed") {
        bool ok = false;
        const uint32_t seed = w.value(1).toUInt(&ok);
        if (w.size() != 2 || !ok) return QStringLiteral("seed takes a whole number");
        text.Seed = seed;
    } else if (key == "colony") {
        // The limit applies to the colony's centre, so its disc may reach over the plate's edge.
        if (w.size() != 4 || !Number(w[1], a) || !Number(w[2], b) || !Number(w[3], c) || c <= 0 ||
            std::hypot(a, b) > TSimScene::PlateRadiusMM || c > 20)
            return QStringLiteral("colony takes X Y on the plate and a diameter of at most 20 mm");
        if (int(text.Colonies.size()) >= MaxSceneColonies) return QStringLiteral("too many colonies");
        text.Colonies.push_back({a, b, c / 2});
    } else {
        return QStringLiteral("unknown word ") + QString::fromLatin1(key.left(40));
    }
    return {};
}

TSimScene MakeScene(const TSceneText& text, uint8_t model) {
    if (text.Kind == "empty") return EmptyScene();
    if (text.Kind != "plate") {
        TSimScene scene = TargetScene(text.Kind == "dark-target", model, text.Rotation, text.Omitted);
        // This has an effect on clear targets; Transmission takes a dark target's dots as 1. The
        // grid holds positions only, so no new Index() is needed.
        scene.DotTransmission = text.DotTransmission;
        return scene;
    }
    TSimScene scene = text.Seed ? ColonyPlate(*text.Seed) : ColonyPlate(std::vector<TSimDisc>{}, 0);
    // The next seed gives the added colonies a generator stream other than the one that placed the
    // random ones: seed 7 uses 8 here, no seed uses 1, and 4294967295 wraps to 0.
    const TSimScene added = ColonyPlate(text.Colonies, text.Seed.value_or(0) + 1);
    scene.Colonies.insert(scene.Colonies.end(), added.Colonies.begin(), added.Colonies.end());
    // The copied grid knows just the first scene's colonies; without a rebuild the added ones
    // would be in the list but never found by ColonyLevel.
    scene.Index();
    return scene;
}

}  // namespace

std::optional<TSimScene> ParseSceneText(const QByteArray& text, const QString& fileName, uint8_t model,
                                        QString& reason) {
    TSceneText wanted;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype comment = lines[i].indexOf('#');
        // simplified() trims the line, including the carriage return of a CRLF file, and reduces
        // inner blanks to single spaces, so the split below yields no empty words.
        const QByteArray line = (comment < 0 ? lines[i] : lines[i].left(comment)).simplified();
        if (line.isEmpty()) continue;
        const QString problem = Statement(line.split(' '), wanted);
        if (!problem.isEmpty()) {
            reason = QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(problem);
            return std::nullopt;
        }
    }
    if (wanted.Kind.isEmpty()) {
        reason = QStringLiteral("%1:%2: no kind of scene").arg(fileName).arg(lines.size());
        return std::nullopt;
    }
    return MakeScene(wanted, model);
}

std::optional<TSimScene> ReadSceneFile(const QString& fileName, uint8_t model, QString& reason) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("%1:0: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    // One byte more than the limit is enough to tell a file that is too long from one of exactly
    // 1048576 bytes, without loading all of it.
    const QByteArray text = file.read(MaxSceneFile + 1);
    if (text.size() > MaxSceneFile) {
        reason = QStringLiteral("%1:0: longer than %2 bytes").arg(fileName).arg(MaxSceneFile);
        return std::nullopt;
    }
    return ParseSceneText(text, fileName, model, reason);
}

}  // namespace zentrel::sim
