#pragma once
// The kinds of device line the simulated instrument can run, by the name used
// on zentrel-sim's command line ("robot=text" runs a text-line peer named
// robot). A new device simulator adds one row to the table in LineKinds.cpp.

#include <QString>
#include <QStringList>
#include <memory>

namespace zentrel::sim {

class TSimLine;
class TSimWorld;

QStringList LineKinds();
// A new line of that kind, or null for an unknown kind.
std::unique_ptr<TSimLine> MakeLine(const QString& kind, TSimWorld& world, const QString& name);

}  // namespace zentrel::sim
