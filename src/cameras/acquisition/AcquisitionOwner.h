#pragma once
// What the colony-acquisition thread asks of its instrument beyond the
// instrument description: the first laser and microscope cameras the
// instrument was given, which it owns for its whole life. The instrument
// object, a layer above the cameras, implements it; an owner that does not
// gives the thread no cameras.

namespace zentrel {

class TLaserCamera;

class TAcquisitionOwner {
public:
    virtual ~TAcquisitionOwner() = default;
    virtual TLaserCamera* LaserCameraStatic() const = 0;
    virtual TLaserCamera* MicroscopCameraStatic() const = 0;
};

}  // namespace zentrel
