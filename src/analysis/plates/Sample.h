#pragma once
// TSample: one colony of a plate: its 512 x 512 colony image, an optional pair
// of HDR images, a 128 x 128 thumbnail, its position and size on the plate,
// its class, the judge's goodness scores, the records of the acquisitions
// that produced it and its feature vectors.
//
// Every sample takes two process-unique ids at creation, ID for its image and
// IDhdr for its HDR image, from one 64-bit counter shared by all threads
// (the first sample of a run gets 1 and 2). The background judge's scores
// come back with these ids.
//
// Threads: the colony acquisition builds a sample on its own thread and hands
// it to the plate in a call synchronised with the main thread; from then on
// only the main thread touches it. The id counter is the only shared state.
//
// Sample stream (SampleStream.cpp): the writer always writes version 11;
// the reader takes versions 1 to 11.

#include "analysis/FeatureData.h"
#include "analysis/plates/ImageInfo.h"
#include "core/graphics/ColorTypes.h"
#include "core/streams/Streams.h"
#include "imaging/images/ULumoBitmap.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/PointTypes.h"
#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

namespace zentrel {

class TSample;

// What a sample needs of the plate it is added to: the number of samples it
// holds and taking a new one over at its end. The plate implements it.
class TSampleOwner {
public:
    virtual int32_t SampleCount() const = 0;
    virtual TSample& AppendSample(std::unique_ptr<TSample> sample) = 0;

protected:
    ~TSampleOwner() = default;
};

class TSample {
public:
    static constexpr int32_t StreamVersion = 11;
    static constexpr int ImageSide = 512;
    static constexpr int ThumbSide = 128;

    // Takes the next two ids; xydr.ind, Chain and PlateNum -1, Color white,
    // mygoodness 2.0, everything else zero, false or empty.
    TSample();
    TSample(const TSample&) = delete;
    TSample& operator=(const TSample&) = delete;
    ~TSample();

    // The colony image; null while the sample has none.
    TSampleBitmap* Image() const { return fImage.get(); }
    // Null drops the image. Otherwise an image of width or height 0 raises
    // Exception "Cannot Assign Empty Image", the sample keeping its image;
    // any other is brought to 512 x 512, the thumbnail is rebuilt from it at
    // 128 pixels and the centre set to the image centre (255, 255).
    void SetImage(std::unique_ptr<TSampleBitmap> Value);
    // Hands the image to the caller; the thumbnail and the centre stay.
    std::unique_ptr<TSampleBitmap> ReleaseImage() { return std::move(fImage); }
    // The thumbnail; a blank (white) one is made and kept when there is none.
    TThumbBitmap& Thumb() { return GetThumb(); }
    TThumbBitmap& GetThumb();

    // The HDR values: those of the image's THDRInfo while there is an image,
    // else the sample's own. Setting writes both.
    double decades() const;
    double hdrmaxexposure() const;
    double hdrminexposure() const;
    void Setdecades(double Value);
    void Sethdrmaxexposure(double Value);
    void Sethdrminexposure(double Value);

    // "N" and xydr.ind + 1 with at least three digits: N001, N042, N1000.
    void SetDefaultName();
    // b becomes a 24-bit copy of the image tinted with Color; nothing
    // happens without an image.
    void CopyTo(QImage& b) const;
    // A XOR cross through the centre, scaled from the image to b; nothing
    // happens without an image.
    void DrawCenterCross(QImage& b) const;

    // Copies Checked, CenterChanged, sName, CenterX, CenterY, Exposure, xydr,
    // ClassN, Color and deep copies of FeaturesNew and FilterSet.
    void CopyInfoTo(TSample& Sample) const;
    // A copy made of the image's pixels (its HDR information is not carried
    // over), the history and what CopyInfoTo copies, centre included.
    std::unique_ptr<TSample> Clon() const;
    // As Clon, without the history, the name extended by "_a=" and the angle
    // rounded ("N004_a=30"), the image turned a degrees about its centre with
    // its corners cut.
    std::unique_ptr<TSample> Rotated(float a) const;

    // A synthetic 512 x 512 test pattern of spatial frequency p1, chosen by
    // the number of samples the plate holds, at a random position from -40
    // to 39 mm, appended to the plate and named.
    static TSample& CreateFake(TSampleOwner& Plate, float p1);

    // Three spread measures of the image's grey values about their mass
    // centre; all 0 without an image or for a black image.
    void CalcGeometricMoments(double& m1, double& m2, double& m3) const;

    // The sample stream, version 11. A sample without an image writes its own
    // HDR values and image flag 0.
    void SaveToStream(TStream& Stream) const;
    // Reads versions 1 to 11; a damaged or short stream raises EReadError,
    // the fields read so far kept. Without WithImages an image in the stream
    // is passed over.
    void LoadFromStream(TStream& Stream, bool WithImages);

    int64_t ID = 0;
    int64_t IDhdr = 0;
    float mygoodness = 2.0f;
    float mygoodnesshdr = 0.0f;
    TSingleVector Fingerprint;
    TSingleVector Fingerprinthdr;
    int32_t Algorithm = 0;
    TPointF tSNE;
    THistory History;
    int32_t PlateID = 0;
    int32_t DBId = 0;
    bool Checked = false;
    bool CheckedHDR = false;
    QString sName;
    int32_t CenterX = 0;
    int32_t CenterY = 0;
    double Exposure = 0.0;
    TSampleCoords xydr;
    TFeatureDataList FilterSet;
    TFeatureDataList FeaturesNew;
    bool SupportVector = false;
    int32_t ClassN = 0;
    double probability = 0.0;
    bool CenterChanged = false;
    int32_t Tag = 0;
    int32_t PlateNum = -1;
    int32_t Chain = -1;
    TColor Color = 0xFFFFFF;
    bool Staged = false;
    double StageX = 0.0;
    double StageY = 0.0;
    std::unique_ptr<TSampleBitmap> HDRLin;
    std::unique_ptr<TSampleBitmap> HDRLog;
    int32_t Zoom = 0;
    TSingleVector OneHot;
    QString NNClass;
    QString ModelName;

private:
    void ReadImage(TStream& Stream, int32_t Version, bool WithImages);

    double fdecades = 0.0;
    double fhdrmaxexposure = 0.0;
    double fhdrminexposure = 0.0;
    std::unique_ptr<TSampleBitmap> fImage;
    std::unique_ptr<TThumbBitmap> fThumb;
};

}  // namespace zentrel
