#pragma once
// The simulated instrument started in-process for one test: a seeded world
// without published links whose lines the test adds and whose paths it hands
// to the driver under test. Waiting for what a line received is on the line
// itself (TSimLine::WaitForReceived, TTextLinePeer::WaitForLines).

#include <memory>

#include "SimWorld.h"
#include "TextLinePeer.h"

namespace zentrel::test {

class TSimHarness {
public:
    explicit TSimHarness(sim::TSimOptions options = {});
    sim::TSimWorld& World() { return *FWorld; }
    // A new text-line peer; its Path() is the port to open.
    sim::TTextLinePeer& AddTextLine(const QString& name = QStringLiteral("line"));

private:
    std::unique_ptr<sim::TSimWorld> FWorld;
};

// Another process that opens a port and holds its lock until this object ends.
class THeldByOtherProcess {
public:
    explicit THeldByOtherProcess(const QString& path);
    ~THeldByOtherProcess();
    THeldByOtherProcess(const THeldByOtherProcess&) = delete;
    THeldByOtherProcess& operator=(const THeldByOtherProcess&) = delete;
    bool Holding() const { return FHolding; }

private:
    int FChild = -1;
    bool FHolding = false;
};

}  // namespace zentrel::test
