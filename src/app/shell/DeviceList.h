#pragma once
// TDeviceList, the hidden main window's list of instrument windows in
// creation order (index 0 instrument 1, side A of the two-sided model;
// index 1 instrument 2, side B), seen by the motor wizard and the jukebox
// as the list of instruments. The windows belong to the application; a
// window that has been destroyed leaves the list. Main thread only.

#include <QPointer>
#include <vector>

#include "devices/stages/StagedInstrument.h"

namespace zentrel {

class TAcqForm;

class TDeviceList : public TInstrumentList {
public:
    void Add(TAcqForm* Window);
    // The windows still alive, in list order.
    std::vector<TAcqForm*> Windows() const;
    TAcqForm* Window(int index) const;
    // The list index of Window, -1 when it is not listed.
    int IndexOf(const TAcqForm* Window) const;

    int DeviceCount() override;
    TStagedInstrument* Device(int index) override;

private:
    std::vector<QPointer<TAcqForm>> FWindows;
};

}  // namespace zentrel
