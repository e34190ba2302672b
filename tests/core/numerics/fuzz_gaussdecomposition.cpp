// Feeds arbitrary bytes to the Gaussian component and list readers; the first
// byte picks the reader, the rest is the stream. A reader may raise the stream
// error; it must never crash, read outside its storage or allocate without
// bound. What it read is then used (curve, areas, vector form, sorting) and
// must write back to bytes that read back to the same bytes.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/numerics/Gaussdecomposition.h"
#include "core/streams/Streams.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

template <typename T>
QByteArray Saved(const T& value) {
    TMemoryStream st;
    value.SaveToStream(st);
    return st.Bytes();
}

// Saving what was read, reading that and saving again gives the same bytes.
template <typename T>
void CheckRoundTrip(const T& value) {
    const QByteArray first = Saved(value);
    TMemoryStream st(first);
    T back;
    back.LoadFromStream(st);
    if (Saved(back) != first || st.BytesLeft() != 0) std::abort();
}

void Use(TGaussList& list) {
    list.G(list.Count() > 0 ? list[0].B : 0.0);
    list.Area();
    if (list.Count() > 0) list.AreaPercent(list.Count() - 1);
    list.MeanC();
    list.MeanCweighed();
    for (const TGaussPars& p : list.Items) {
        p.CV();
        p.BandCV();
        p.BothP(p.B, p.Variance);
    }
    list.SetVector(list.Vector());
    list.SortByA();
    list.SortByC();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool asList = (data[0] & 1) != 0;
    SetBaseDegree(data[0] >> 5);
    TMemoryStream st(QByteArray(reinterpret_cast<const char*>(data) + 1,
                                static_cast<qsizetype>(size - 1)));
    try {
        TGaussList list;
        if (asList) {
            list.LoadFromStream(st);
        } else {
            list.Items.emplace_back().LoadFromStream(st);
        }
        CheckRoundTrip(list);
        if (!asList) CheckRoundTrip(list.Items.front());
        Use(list);
    } catch (const EStreamError&) {
    }
    return 0;
}
