#pragma once
// A plate as the colony cache sees it, for the cache tests: spots placed by
// hand, a colony limit, a scale of 10 pixels per millimetre and a scan time.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/services/Syslogger.h"
#include "imaging/cache/Caches.h"

namespace zentrel::test {

// 5 March 2021, 06:00.
inline TDateTime ScanStart() { return EncodeDateTime(2021, 3, 5, 6, 0, 0); }

class TTestPlate : public TTrackedPlate {
public:
    const TSpotList& GetSpotList() const override { return Spots; }
    int32_t GetColonyLimit() const override { return ColonyLimit; }
    double GetDPM() const override { return DPM; }
    TDateTime GetDateTime() const override { return DateTime; }
    QString GetPlateName() const override { return PlateName; }
    std::optional<int32_t> GetBayNumber() const override { return Bay; }

    // An accepted spot at (x, y) image pixels with diameter d mm. Its point to
    // visit (ActualPoint) is the position in millimetres, as a stage would
    // take it, so that results are told from image positions.
    TPointList& AddSpot(double x, double y, double d = 1.0, bool ok = true) {
        TPointList* spot = Spots.Add();
        spot->Ok = ok;
        spot->xydr.X = x;
        spot->xydr.Y = y;
        spot->xydr.D = d;
        spot->xydr.R = 0.9;
        spot->ActualPoint = PointDouble(x / DPM, y / DPM);
        return *spot;
    }

    // A later scan: the same plate with new spots, hours after the first.
    void NextScan(double hours) {
        Spots.Clear();
        DateTime = ScanStart() + hours / 24.0;
    }

    TSpotList Spots;
    int32_t ColonyLimit = 3;
    double DPM = 10.0;
    TDateTime DateTime = ScanStart();
    QString PlateName;
    std::optional<int32_t> Bay;
};

// A cache folder and the program log in a temporary folder.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { StartSyslogger(FDir.path() + "/"); }
    void TearDown() override { StopSyslogger(); }

    QString Folder() const { return FDir.filePath("cache"); }
    // The temporary folder that holds the cache folder and the log.
    QString WorkFolder() const { return FDir.path(); }
    QString RoomFile(const QString& key) const {
        return QDir(Folder()).filePath(TCache::RoomFileName(key));
    }
    QString LogText() const {
        QFile file(Syslog().LogFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

private:
    QTemporaryDir FDir;
};

}  // namespace zentrel::test
