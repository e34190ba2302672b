#pragma once
// The fixtures of the instrument window's colony scan tests: the window on
// the simulated instrument with the test database, the alarm sender on the
// mail sink and the plate-saving dialog; scanned samples made up for the
// scan end; on the world's cameras, the world's colonies as accepted spots.

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <bit>
#include <chrono>
#include <memory>
#include <vector>

#include "../alarms/AlarmTestSupport.h"
#include "AcqFormSupport.h"
#include "SimColonyScan.h"
#include "analysis/plates/Plate.h"
#include "app/alarms/AlarmSender.h"
#include "cameras/application/PlateCamera.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "database/windows/Triprogress.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/Rounding.h"

namespace zentrel::test {

using namespace std::chrono_literals;

inline std::unique_ptr<TSampleBitmap> GreySampleImage(int grey) {
    QImage image(64, 64, QImage::Format_Grayscale8);
    image.fill(grey);
    auto bitmap = std::make_unique<TSampleBitmap>();
    bitmap->Assign(image);
    return bitmap;
}

inline TSample& AddScannedSample(TPlate& plate, const QString& name, double exposure = 0.01) {
    auto sample = std::make_unique<TSample>();
    sample->sName = name;
    sample->Checked = true;
    sample->Exposure = exposure;
    sample->SetImage(GreySampleImage(100));
    return plate.Add(std::move(sample));
}

inline LPARAM ScoreBits(double score) { return LPARAM(std::bit_cast<uint64_t>(score)); }

class AcqColonyScanTest : public TAcqFormTest {
protected:
    void SetUp() override {
        TAcqFormTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Sink.Running()) << "no mail sink: ZENTREL_TEST_MAIL must name the folder of "
                                       "scripts/start-test-mail (the ctest fixture mail_server)";
        WriteAlarmSettings(Sink, {});
        StartAlarmSender();
        CreateSavePlateDlg();
        CreateTriprogress();
    }
    void TearDown() override {
        delete Window;
        Window = nullptr;
        FreeTriprogress();
        FreeSavePlateDlg();
        StopAlarmSender();
        TAcqFormTest::TearDown();
    }

    // The window with the alarm address and a scanned plate of n samples.
    TAcqForm& OpenWithPlate(const QString& name, int n) {
        TAcqForm& w = Open();
        w.emails->setPlainText(To);
        TPlate& plate = w.Plate();
        plate.PlateName = name;
        plate.DateTime = Clock;
        for (int i = 1; i <= n; ++i) AddScannedSample(plate, QStringLiteral("N%1").arg(i, 3, 10, QChar('0')));
        plate.Saved = false;
        return w;
    }
    // The scan end of an unattended three-in-one run.
    static void EndRobotScan(TAcqForm& w) {
        w.threeinonemode = true;
        w.RobotMode = true;
        w.WMScanFinished(0, 0);
    }
    // A nick on a port where no server listens (port 1 is privileged and
    // unused on test machines).
    QString DeadNick() {
        const QString port = QStringLiteral("1");
        Servers().Add("127.0.0.1", port, Server.User, Server.Password, "", QString::fromLatin1(DatabaseName));
        return TServers::MakeNick("127.0.0.1", port, Server.User, QString::fromLatin1(DatabaseName));
    }
    QString LogText() const { return Window->LogMemo->toPlainText(); }
    QStringList EmergencyFiles() const {
        return QDir(Window->EmergencyFolder()).entryList(QDir::Files, QDir::Name);
    }
    static void WaitForMail() { ASSERT_TRUE(WaitForAlarmSender(120s)); }
    // Answers events until the scan has ended and the button is idle again.
    static void WaitForScanEnd(TAcqForm& w, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while ((w.ScanRunning() || w.GetColoniesBtn->property("picture").toInt() != 11) &&
               std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // With ZENTREL_SCREENSHOTS set, the window is grabbed into that folder.
    static void Screenshot(TAcqForm& w, const QString& name) {
        const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
        if (folder.isEmpty()) return;
        w.resize(1500, 950);
        w.show();
        w.DrawPlate();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(folder).filePath(name)));
    }

    TMailSink Sink;
    const QString To = UniqueAddress("scan-end");
};

// On the world's cameras: the world's colonies as accepted spots.
class AcqWorldScanTest : public AcqColonyScanTest {
protected:
    AcqWorldScanTest() { WithCameras = true; }

    // The round plate mask a calibration leaves (CalRadius1 of the plate's
    // 45 mm), set in the window's Radius box: the plate image holds the agar
    // and not the dark holder around the dish, which the uncalibrated mask
    // (the whole frame) takes in and the inverted image shows as its
    // brightest and commonest level.
    static void CalibratedMask(TAcqForm& w) {
        w.Radius->setValue(RoundToInt32(CalRadius1 * w.Instrument->Dot_Per_MM));
        ASSERT_EQ(w.Instrument->PlateCamera->NewRadius(), w.Radius->value());
    }

    // The world's plate holds the discs (plate mm); the window's plate has
    // one accepted spot per disc in a plate image of the instrument's scale.
    void Colonies(TAcqForm& w, const std::vector<sim::TSimDisc>& discs) {
        TPlate& plate = w.Plate();
        PlaceColonies(Sim.World().Optics(), plate, w.Instrument->Dot_Per_MM, discs, 7, QImage::Format_Grayscale8);
        TSpotList& spots = *plate.SpotList;
        for (int i = 0; i < spots.Count(); ++i)
            spots[i].Add(RoundToInt32(spots[i].xydr.X), RoundToInt32(spots[i].xydr.Y));
    }
};

}  // namespace zentrel::test
