// The hidden main window: making and destroying it, and its relays (the
// plate hotel's start, a second copy's restore request, plate drops).

#include "app/shell/StealthForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include "analysis/plates/Plate.h"
#include "app/instrument/PlateDrag.h"
#include "app/shell/Pictures.h"
#include "app/panels/ProtocolPane.h"
#include "core/services/Syslogger.h"
#include "database/storage/MainDB.h"
#include "devices/instrument/Device.h"
#include "platform/FormClass.h"
#include "platform/Messages.h"

namespace zentrel {

TStealth::TStealth(TStealthOptions options) : QWidget(nullptr, Qt::Tool), FOptions(std::move(options)) {
    SetFormClass(*this, "TStealth");
    setWindowTitle(QStringLiteral("Stealth"));
    FMessages = new TMessageWindow(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            switch (msg) {
            case WM_CLOSEREQUEST: return CloseRequest(wParam, lParam);
            case WM_CYTOMATGO: return WMCytomatGo(wParam, lParam);
            case UM_RESTOREAPPLICATION: return UMRestoreApplication(wParam, lParam);
            default: return 0;
            }
        },
        this);
    FormCreate();
}

TStealth::~TStealth() { FormDestroy(); }

HWND TStealth::Handle() const { return FMessages->Handle(); }

// The windows go before the baton and the hotel that their stages and
// controls use. The closed windows' own pending deletions
// are taken back first: freeing an instrument answers posted events, which
// would otherwise delete a window a second time.
void TStealth::FormDestroy() {
    Remote.reset();
    std::vector<QPointer<TAcqForm>> windows;
    for (TAcqForm* w : DeviceList.Windows()) {
        QCoreApplication::removePostedEvents(w, QEvent::DeferredDelete);
        windows.emplace_back(w);
    }
    for (const QPointer<TAcqForm>& w : windows) delete w.data();
    LogIfStarted(QStringLiteral("Zentrel Stopped"));
    delete Protocol.data();
}

void TStealth::closeEvent(QCloseEvent* event) {
    event->accept();
    FClosed = true;
    if (FOptions.OnClosed) FOptions.OnClosed();
}

TAcqForm* TStealth::Add(TAcqForm* AF) {
    DeviceList.Add(AF);
    return AF;
}

void TStealth::SetCytomat(bool On) {
    for (TAcqForm* w : DeviceList.Windows()) w->BindCytomat(nullptr);
    Cytomat.reset();
    if (!On) return;
    TCytomatOptions options = FOptions.HotelOptions;
    options.OwnerHandle = Handle();
    Cytomat = std::make_unique<TCytomat>(options);
    for (TAcqForm* w : DeviceList.Windows()) {
        w->BindCytomat(Cytomat.get());
        w->BindCytomat(*Cytomat);
    }
}

LRESULT TStealth::WMCytomatGo(WPARAM wParam, LPARAM lParam) {
    for (TAcqForm* w : DeviceList.Windows()) PostMessage(w->Handle(), WM_CYTOMATGO, wParam, lParam);
    return 0;
}

// The log line tells each window's state once the window system has taken
// the restore and the activation.
LRESULT TStealth::UMRestoreApplication(WPARAM wParam, LPARAM lParam) {
    for (TAcqForm* w : DeviceList.Windows()) {
        w->UMRestoreApplication(wParam, lParam);
        QTimer::singleShot(0, w, [w] {
            Syslog().Log(QStringLiteral("Restored on another start's request: %1 is %2 and %3")
                             .arg(w->windowTitle(),
                                  w->isMinimized() ? QStringLiteral("minimised") : QStringLiteral("normal"),
                                  w->isActiveWindow() ? QStringLiteral("active") : QStringLiteral("not active")));
        });
    }
    return 0;
}

void TStealth::FormDragDrop(TAcqForm* Sender, const QMimeData* Source) {
    const std::optional<TPlateDragObj> plate = TPlateDragObj::ReadFrom(Source);
    const int index = DeviceList.IndexOf(Sender);
    if (!plate || index < 0 || index > 1) return;
    MainDB().LoadProjectData(plate->Barcode, plate->PlateName, *Sender->Instrument->Plate);
    Sender->PlateNameLBL->setText(plate->PlateName);
    if (Protocol) Protocol->SetCurrent(index, plate->Barcode, plate->PlateName);
    if (Remote) Remote->ShowPlateName(index, plate->PlateName);
}

}  // namespace zentrel
