#pragma once
// Scene files: what lies on the simulated stage, as text. One statement a
// line, words separated by blanks, '#' starts a comment:
//
//   empty | dark-target | clear-target | plate     the kind, first (required)
//   rotation DEGREES                               a target's own turn
//   omit RING DOT                                  a target dot left out (ring 0: the central dot)
//   dot-transmission SHARE                         a clear target's dots (0..1)
//   seed N                                         a plate's random colonies (60 of them)
//   colony X Y DIAMETER                            a plate's colony, mm (after seed: added)
//
// A file that cannot be read, is longer than MaxSceneFile, or has a line
// that is not one of these gives a reason "FILE:LINE: what" and no scene.

#include <QByteArray>
#include <QString>
#include <optional>

#include "SimScene.h"

namespace zentrel::sim {

inline constexpr qsizetype MaxSceneFile = 1 << 20;
inline constexpr int MaxSceneColonies = 10000;

// The scene of text read from fileName for the instrument model.
std::optional<TSimScene> ParseSceneText(const QByteArray& text, const QString& fileName, uint8_t model,
                                        QString& reason);
std::optional<TSimScene> ReadSceneFile(const QString& fileName, uint8_t model, QString& reason);

}  // namespace zentrel::sim
