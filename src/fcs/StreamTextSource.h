#pragma once
// A TEXT source over a stream of its own: for reading a TEXT segment apart
// from a whole data set. It keeps the marks that decoding leaves.

#include "fcs/Fcs.h"

namespace zentrel {

class TStreamTextSource : public TTextSource {
public:
    TStreamTextSource(TStream& stream, int64_t dataLength)
        : FStream(stream), FDataLength(dataLength) {}

    TStream& FileStream() override { return FStream; }
    int64_t DataLength(const TText&) const override { return FDataLength; }
    void MarkNotImplemented() override { NotImplemented = true; }
    void SetBitPacked(bool packed) override { BitPacked = packed; }

    bool NotImplemented = false;
    bool BitPacked = false;

private:
    TStream& FStream;
    int64_t FDataLength;
};

}  // namespace zentrel
