/*
 * Holds the instrument windows as guarded pointers and finds them by position. Each lookup goes
 * through Windows(), which skips the pointers whose window is gone, so positions close up: when
 * the first of three windows is destroyed, index 0 gives the former second one and DeviceCount
 * returns 2.
 */
#include "app/shell/DeviceList.h"

#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"

namespace zentrel {

void TDeviceList::Add(TAcqForm* Window) { FWindows.emplace_back(Window); }

std::vector<TAcqForm*> TDeviceList::Windows() const {
    std::vector<TAcqForm*> alive;
    for (const QPointer<TAcqForm>& w : FWindows)
        if (w) alive.push_back(w.data());
    return alive;
}

TAcqForm* TDeviceList::Window(int index) const {
    const std::vector<TAcqForm*> alive = Windows();
    return index >= 0 && index < static_cast<int>(alive.size()) ? alive[static_cast<size_t>(index)] : nullptr;
}

int TDeviceList::IndexOf(const TAcqForm* Window) const {
    const std::vector<TAcqForm*> alive = Windows();
    for (size_t i = 0; i < alive.size(); ++i)
        if (alive[i] == Window) return static_cast<int>(i);
    return -1;
}

int TDeviceList::DeviceCount() { return static_cast<int>(Windows().size()); }

TStagedInstrument* TDeviceList::Device(int index) {
    TAcqForm* w = Window(index);
    return w ? w->Instrument.get() : nullptr;
}

}  // namespace zentrel
