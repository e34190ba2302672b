// Feature lists, old feature records and feature maps are read from sample
// files, project files and database blobs. Every reader must take any bytes:
// a damaged stream raises the stream error or gives an empty or partial
// result, never reads past its bytes or allocates by an untrusted count; what
// was read writes back to bytes that read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"
#include "analysis/FeatureData.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/FerruxToolsFeatureMap.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

template <typename Reader>
void Survive(const QByteArray& bytes, Reader read) {
    TMemoryStream st(bytes);
    try {
        read(st);
    } catch (const EStreamError&) {
    }
}

void ListRoundTrip(const QByteArray& bytes) {
    TMemoryStream st(bytes);
    TFeatureDataList list;
    TClassifierPars cpars;
    try {
        list.LoadFromStream(st, cpars);
    } catch (const EStreamError&) {
        return;
    }
    TMemoryStream written;
    list.SaveToStream(written);
    written.SetPosition(0);
    TFeatureDataList again;
    again.LoadFromStream(written);
    Check(again.Count() == list.Count(), "list count survives a round trip");
    for (int i = 0; i < list.Count(); ++i)
        Check(again.Items(i).Equal(list.Items(i)) && again.Items(i).Data.size() == list.Items(i).Data.size(),
              "items survive a round trip");
}

void MapRoundTrip(const QByteArray& bytes) {
    TMemoryStream st(bytes);
    TFeatureMap map;
    ReadFeatureMap(st, map);
    TMemoryStream written;
    WriteFeatureMap(written, map);
    written.SetPosition(0);
    TFeatureMap again;
    ReadFeatureMap(written, again);
    Check(again == map, "a map read back is the map written");
    try {
        MapFeatureVector(TDoubleVector(8, 1.0), map);
        ComposeFeatureMaps(map, map);
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterFeatureExtractors();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ListRoundTrip(bytes);
    Survive(bytes, [](TStream& st) { TFeatureData().LoadFromStream(st); });
    Survive(bytes, [](TStream& st) { TFeatureset().LoadFromStream(st); });
    Survive(bytes, [](TStream& st) { TClassifierPars().LoadFromStream(st); });
    Survive(bytes, [](TStream& st) { TFeatureVectors().LoadFromStream(st); });
    MapRoundTrip(bytes);
    UnregisterFeatureExtractors();
    return 0;
}
