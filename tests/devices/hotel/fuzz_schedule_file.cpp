// Schedule files come from anywhere the operator picks. Every bay section of
// such a file must load without harm: durations and steps within the spin
// boxes' ranges, one message per unreadable text naming its bay, and what
// was read written back and read again the same.
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "devices/hotel/BaySchedule.h"
#include "platform/IniFile.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

bool Near(TDateTime a, TDateTime b) { return std::abs(a - b) * 86400.0 < 1.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString name = dir.filePath("schedule.ini");
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly)) return 0;
        file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    TIniFile file(name);
    auto copy = TIniFile::InMemory(dir.filePath("copy.ini"));
    file.Batch([&] {
        for (int number = 1; number <= 42; ++number) {
            if (!file.SectionExists(QString::number(number))) continue;
            TBaySchedule bay;
            bay.Number = number;
            const QString prefix = QStringLiteral("Bay %1: cannot read ").arg(number);
            for (const QString& problem : LoadBay(file, bay)) Check(problem.startsWith(prefix), "message names its bay");
            Check(bay.Duration >= 0 && bay.Duration <= 240, "duration within its box");
            Check(bay.Step >= 0 && bay.Step <= 65000, "step within its box");

            SaveBay(*copy, bay);
            TBaySchedule again;
            again.Number = number;
            Check(LoadBay(*copy, again).isEmpty(), "written texts read back");
            Check(again.Checked == bay.Checked && again.Duration == bay.Duration && again.Step == bay.Step,
                  "numbers round trip");
            Check(Near(again.PlatingDate + again.PlatingTime, bay.PlatingDate + bay.PlatingTime) &&
                      Near(again.StartTime(), bay.StartTime()) && Near(again.LastRun, bay.LastRun),
                  "dates and times round trip");
        }
    });
    return 0;
}
