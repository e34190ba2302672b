#pragma once
// Background flattening of an 8-bit plate image inside the plate mask: a
// separable sliding rank filter (rows, then columns) takes a low percentile
// of the surroundings, a separable sliding mean smooths that estimate, and the
// estimate is subtracted inside the mask before the result is stretched to
// 0..255. Each pass runs over the worker pool, one line per work item.

#include "platform/numerics/MatrixTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zentrel {

// A window of Size elements sliding over Parent[first..last]; an element read
// outside that range takes the value at the nearer end.
template <typename T>
class TSlidingArray {
public:
    virtual ~TSlidingArray() = default;

    // After Init the window lies one step before the start; the first Next
    // centres it on first (for an odd Size).
    void Init(const T* aParent, int lbound, int ubound, int aSize) {
        Parent = aParent;
        Size = aSize;
        first = lbound;
        last = ubound;
        Tail = lbound - aSize / 2 - 1;
        Head = Tail + aSize - 1;
    }
    virtual int CurrentValue() const = 0;
    virtual void Next() {
        ++Tail;
        ++Head;
    }

    const T* Parent = nullptr;
    int Tail = 0;
    int Head = 0;
    int first = 0;
    int last = 0;
    int Size = 0;

protected:
    T Element(int k) const { return Parent[std::min(last, std::max(k, first))]; }
};

// Running sum of the window.
class TSlidingByteSum final : public TSlidingArray<uint8_t> {
public:
    void Init(const uint8_t* aParent, int lbound, int ubound, int aSize);
    void Next() override {
        Sum -= Element(Tail);
        TSlidingArray::Next();
        Sum += Element(Head);
    }
    int Mean() const { return Sum / Size; }
    int CurrentValue() const override { return 0; }

    int32_t Sum = 0;
};

// Running histogram of the window with the smallest grey g for which at
// least Rank values are <= g. The answer is followed from step to step
// instead of being searched from 0, so a step costs a few moves of g.
class TSlidingByteRank final : public TSlidingArray<uint8_t> {
public:
    void Init(const uint8_t* aParent, int lbound, int ubound, int aSize);
    void Next() override {
        Drop(Element(Tail));
        TSlidingArray::Next();
        Take(Element(Head));
    }
    void SetRank(int v) { fRank = std::min(Size, std::max(v, 1)); }
    int Rank() const { return fRank; }
    int CurrentValue() const override;

    int32_t fRank = 0;
    std::array<int32_t, 256> Histo{};

private:
    void Take(uint8_t v) {
        ++Histo[v];
        if (v < fCursor) ++fBelow;
    }
    void Drop(uint8_t v) {
        --Histo[v];
        if (v < fCursor) --fBelow;
    }

    // fBelow counts the values below fCursor.
    mutable int fCursor = 0;
    mutable int fBelow = 0;
};

class TFilterBackground {
public:
    // Filters mat in place inside Mask (non-zero = filter) and keeps the
    // estimate in Background (empty when FilterSize <= 0).
    void Filter(TByteMatrix& mat, int FilterSize, const TByteMatrix& aMask, int aRankPercent);

    TByteMatrix Mask;
    int32_t filtersize = 0;
    int32_t RankPercent = 0;
    TByteMatrix Background;
};

}  // namespace zentrel
