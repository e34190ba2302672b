// The sample stream. Version 11, in order: version (int32), Checked and
// CenterChanged (bytes), sName (ANSI string), CenterX and CenterY (int32),
// Exposure (double), xydr (40 bytes), ClassN and Color (int32), FeaturesNew
// (feature-data list), mygoodness and mygoodnesshdr (singles), CheckedHDR
// (byte), Zoom and Algorithm (int32), Fingerprint (single array), the HDR
// values (three doubles: longest and shortest exposure, decades), the image
// flag (byte) and, when it is 1, the image as a PNG file image; then the
// history (int32 count and 208-byte records).
//
// Older versions: Exposure from version 7, Color from 8, the history from 9,
// FeaturesNew from 10, the values from mygoodness to the HDR values from 11.
// Versions 1 to 9 hold old feature blocks where FeaturesNew stands, read and
// dropped. Version 1 has no image, version 2 always one without a flag;
// images are BMP file images before version 6.

#include "analysis/plates/Sample.h"

#include "analysis/plates/BmpStreams.h"
#include "analysis/plates/CheckedReads.h"
#include "analysis/plates/PngStreams.h"
#include "core/streams/Streamtools.h"
#include "imaging/images/PngImage.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

void Pass(TStream& st, int64_t count) {
    if (st.BytesLeft() < count) RaiseReadError();
    st.Seek(count, TSeekOrigin::soCurrent);
}

// The feature blocks that versions 1 to 9 hold where FeaturesNew stands:
// the old feature-set record (the first 41 bytes of its 59-byte record up to
// version 3, 42 bytes in version 4, its stream form from version 5), then
// the old feature-vector block. Up to version 3 the stored features were
// made of equalised images, so the equalisation filter is switched on.
void DropOldFeatureBlocks(TStream& st, int32_t version) {
    if (version <= 3) {
        Pass(st, 41);
        TFeatureDataList::AddHistoEqualization();
    } else if (version == 4) {
        Pass(st, 42);
    } else {
        TFeatureset().LoadFromStream(st);
    }
    TFeatureVectors().LoadFromStream(st);
}

void WriteHdr(TStream& st, const THDRInfo& hdr) {
    WriteDouble(st, hdr.MaxExposure);
    WriteDouble(st, hdr.MinExposure);
    WriteDouble(st, hdr.Decades);
}

THDRInfo TakeHdr(TStream& st) {
    THDRInfo hdr;
    hdr.MaxExposure = Take<double>(st);
    hdr.MinExposure = Take<double>(st);
    hdr.Decades = Take<double>(st);
    return hdr;
}

}  // namespace

void TSample::SaveToStream(TStream& Stream) const {
    WriteInt32(Stream, StreamVersion);
    WriteByte(Stream, Checked ? 1 : 0);
    WriteByte(Stream, CenterChanged ? 1 : 0);
    WriteStringAsAnsi(Stream, sName);
    WriteInt32(Stream, CenterX);
    WriteInt32(Stream, CenterY);
    WriteDouble(Stream, Exposure);
    WriteSampleCoords(Stream, xydr);
    WriteInt32(Stream, ClassN);
    WriteInt32(Stream, static_cast<int32_t>(Color));
    FeaturesNew.SaveToStream(Stream);
    WriteSingle(Stream, mygoodness);
    WriteSingle(Stream, mygoodnesshdr);
    WriteByte(Stream, CheckedHDR ? 1 : 0);
    WriteInt32(Stream, Zoom);
    WriteInt32(Stream, Algorithm);
    WriteSingleArray(Stream, Fingerprint);
    WriteHdr(Stream, THDRInfo{hdrmaxexposure(), hdrminexposure(), decades()});
    WriteByte(Stream, fImage ? 1 : 0);
    if (fImage) TPngImage(fImage->Bitmap()).SaveToStream(Stream);
    WriteHistory(Stream, History);
}

void TSample::LoadFromStream(TStream& Stream, bool WithImages) {
    const int32_t version = Take<int32_t>(Stream);
    if (version < 1 || version > StreamVersion)
        throw EReadError(QStringLiteral("Stream Read Error: unknown sample stream version %1").arg(version));
    Checked = TakeBool(Stream);
    CenterChanged = TakeBool(Stream);
    sName = ReadAnsiString(Stream);
    CenterX = Take<int32_t>(Stream);
    CenterY = Take<int32_t>(Stream);
    if (version > 6) Exposure = Take<double>(Stream);
    if (Stream.BytesLeft() < 40) RaiseReadError();
    LoadSampleCoords(Stream, xydr);
    ClassN = Take<int32_t>(Stream);
    if (version > 7) Color = static_cast<TColor>(Take<int32_t>(Stream));

    THDRInfo hdr;
    if (version >= 10) {
        FeaturesNew.LoadFromStream(Stream);
    } else {
        DropOldFeatureBlocks(Stream, version);
        FeaturesNew.Clear();
    }
    if (version >= 11) {
        mygoodness = Take<float>(Stream);
        mygoodnesshdr = Take<float>(Stream);
        CheckedHDR = TakeBool(Stream);
        Zoom = Take<int32_t>(Stream);
        Algorithm = Take<int32_t>(Stream);
        Fingerprint = ReadSingleArray(Stream);
        hdr = TakeHdr(Stream);
    }

    ReadImage(Stream, version, WithImages);
    if (version >= 9) ReadHistory(Stream, History);
    if (version >= 11) {
        Sethdrmaxexposure(hdr.MaxExposure);
        Sethdrminexposure(hdr.MinExposure);
        Setdecades(hdr.Decades);
    }
}

// Version 1 has no image; version 2 always one, without a flag; later
// versions a flag byte. An image not wanted is passed over.
void TSample::ReadImage(TStream& Stream, int32_t Version, bool WithImages) {
    fImage.reset();
    if (Version == 1) return;
    const bool present = Version == 2 || Take<uint8_t>(Stream) == 1;
    if (!present) return;
    const bool bmp = Version < 6;
    if (!WithImages && Version > 2) {
        if (bmp)
            SkipBmpImage(Stream);
        else
            SkipPngFileImage(Stream);
        return;
    }
    QImage bitmap = bmp ? ReadBmpImage(Stream) : ReadPngImage(Stream);
    SetImage(TSampleBitmap::CreateAndDestroyBMP(bitmap));
}

}  // namespace zentrel
