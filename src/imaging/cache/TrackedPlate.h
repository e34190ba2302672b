#pragma once
// What the colony cache reads of a plate. The plate model's plate class
// implements it; the imaging layer below the plate model knows no more of it.

#include <QString>
#include <cstdint>
#include <optional>

#include "imaging/spots/CommonClasses.h"
#include "imaging/geometry/PointLists.h"
#include "platform/DateTime.h"

namespace zentrel {

class TTrackedPlate {
public:
    virtual ~TTrackedPlate() = default;

    // The spots found on the plate image.
    virtual const TSpotList& GetSpotList() const = 0;
    // Colonies to visit in a scan.
    virtual int32_t GetColonyLimit() const = 0;
    // Plate-image pixels per millimetre.
    virtual double GetDPM() const = 0;
    // Time of the plate image.
    virtual TDateTime GetDateTime() const = 0;
    virtual QString GetPlateName() const = 0;
    // Number of the plate-hotel bay the plate came from; none otherwise.
    virtual std::optional<int32_t> GetBayNumber() const = 0;

    // The ActualPoint of every spot whose Ok is set, in list order, each with
    // its spot's position in the list as Index; at most ColonyLimit points,
    // all of them when ColonyLimit is 0 or less.
    TPointDoubleList OkSpotPoints(int32_t ColonyLimit) const;
};

}  // namespace zentrel
