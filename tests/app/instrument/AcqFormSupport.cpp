#include "AcqFormSupport.h"

#include <QPointer>

#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "devices/instrument/Device.h"
#include "devices/stages/baby/Baby.h"
#include "devices/stages/vxm/VXM.h"

namespace zentrel::test {

TAcqFormTest::TAcqFormTest() = default;
TAcqFormTest::~TAcqFormTest() = default;

void TAcqFormTest::SetUp() {
    TWindowsDbTest::SetUp();
    if (HasFatalFailure()) return;
    Servers().SetSelected(DatabaseNick());
    NoGizmoMode = false;
}

void TAcqFormTest::TearDown() {
    delete Window;
    Window = nullptr;
    NoGizmoMode = false;
    TWindowsDbTest::TearDown();
}

TAcqForm& TAcqFormTest::Open(uint8_t model) {
    auto* ini = new TIniFile(IniName());
    std::unique_ptr<TGizmo> stage;
    if (IsRotaryModel(model)) {
        MotorPath = Sim.AddRotaryLine("rotary").Path();
        ini->WriteString("Main", "MotorPort", MotorPath);
        stage = std::make_unique<TBaby>(model, ini);
    } else {
        MotorPath = Sim.AddStepperLine("motor").Path();
        RelayPath = Sim.AddRelayLine("relay").Path();
        ini->WriteString("Main", "MotorPort", MotorPath);
        ini->WriteString("Main", "RelayPort", RelayPath);
        stage = std::make_unique<TVXM>(ini);
    }
    auto instrument = std::make_unique<TDevice>(std::move(stage));
    Window = TAcqForm::CreateNew(Owner.Handle(), std::move(instrument),
                                 TAcqFormOptions{[this] { return Clock; }, false});
    Window->setAttribute(Qt::WA_DeleteOnClose, false);
    return *Window;
}

void TAcqFormTest::CloseWindow() {
    Window->SafetyChecked = true;
    Window->close();
    delete Window;
    Window = nullptr;
}

}  // namespace zentrel::test
