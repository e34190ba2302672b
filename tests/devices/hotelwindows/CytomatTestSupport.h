#pragma once
// The hotel window against the hotel simulator over a pseudo-terminal whose
// link is in the port list; its clock is the test's, its timers are driven by
// the test. Every command line the hotel receives is answered by one line, so
// an exchange is over when the window has handled as many replies as the
// hotel has received commands. The server list and MainDB stand on the
// test's own application database, whose nick is selected.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "../../database/windows/WindowsTestSupport.h"
#include "MessageSink.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "core/services/Syslogger.h"
#include "database/servers/Servers.h"
#include "devices/hotelwindows/Cytomat.h"

namespace zentrel::test {

using namespace std::chrono_literals;

class CytomatTest : public TWindowsDbTest {
protected:
    CytomatTest() {
        qputenv("ZENTREL_SIM_PORTS", links.toLocal8Bit());
        hotel.SetActionTime(1h);
    }
    ~CytomatTest() override { qunsetenv("ZENTREL_SIM_PORTS"); }
    void SetUp() override {
        TWindowsDbTest::SetUp();
        Syslog().SetOnLog([this](const QString& line) { logged << line; });
    }
    void TearDown() override {
        window.reset();
        TWindowsDbTest::TearDown();
    }

    QString IniName() const { return dir.filePath("Cytomat.ini"); }

    // Makes the window; with a port it is the one [Cytomat] Port names.
    TCytomat& Open(const QString& port) {
        if (!port.isEmpty()) TIniFile(IniName()).WriteString("Cytomat", "Port", port);
        window = std::make_unique<TCytomat>(TCytomatOptions{IniName(), [this] { return now; }, false, sink.Handle()});
        window->Port.OnReply = [this](const QString& rep) {
            ++handled;
            window->PortReply(rep);
        };
        window->OnError = [this](const QString& err) { errors << err; };
        return *window;
    }
    TCytomat& OpenOnHotel() {
        TCytomat& w = Open(hotel.Path());
        EXPECT_TRUE(w.Port.Connected());
        Settle(1);
        return w;
    }

    // Waits until the hotel has received `lines` commands and the window has
    // handled as many replies.
    void Settle(int lines) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return hotel.Commands().size() == lines && handled == lines; }))
            << hotel.Received().toStdString();
    }
    void Poll(int linesAfter) {
        window->StatusTimerTimer();
        Settle(linesAfter);
    }
    int LogCount(const QString& text) const { return int(logged.filter(text).size()); }

    QTemporaryDir dir;
    const QString links = dir.filePath("ports");
    const bool madeLinks = QDir().mkpath(links);
    TSimHarness sim{sim::TSimOptions{links, 1, 1.0}};
    sim::THotelPeer& hotel = sim.AddHotelLine("hotel");
    TMessageSink sink;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    std::unique_ptr<TCytomat> window;
    int handled = 0;
    QStringList logged;
    QStringList errors;
};

}  // namespace zentrel::test
