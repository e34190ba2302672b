#pragma once
// The pieces of the colony count: one colony grown from its seed (TPeak), the
// list of colonies of a count (TPeakList) and the local minima of the filtered
// image with the background surface they span (TPitList).
//
// Matrices are [row][column]; points have x = column, y = row. Avail holds
// per pixel -2 (not available), -1 (free) or the ID of the owning colony;
// Weights per colony ID the member count that colony had when it last
// claimed cells (or was seeded), which is the weight of each cell it owns.

#include "platform/PointTypes.h"
#include "platform/numerics/MatrixTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentrel {

class TPeak {
public:
    explicit TPeak(int32_t Index) : ID(Index) {}

    TPoint Center() const { return TPoint{X, Y}; }
    // Appends a member pixel and returns its position in Border.
    int32_t Add(int32_t x, int32_t y);
    int32_t Area() const { return static_cast<int32_t>(Border.size()); }
    // The radius of a disc of Area pixels.
    double PseudoRadius() const;
    // The sum of M over the member pixels.
    double Mass(const TDoubleMatrix& M) const;
    // The distance from the seed to the nearest cell of the members' bounding
    // box that this colony does not own (at most the distance to the box's
    // nearest side), at least 1; 0 without members.
    double Radius(const TIntMatrix& Avail) const;
    // One growth step: drops the members another colony took, then claims
    // every neighbour of the remaining members that is strictly downhill in
    // Map from that member and strictly above cutoff, and that is free or
    // held by a colony whose weight this one's member count reaches; its
    // own weight becomes its new member count. True (and Done) when nothing
    // was claimed.
    bool Nip(const TDoubleMatrix& Map, TIntMatrix& Avail, TIntVector& Weights, double cutoff);

    int32_t X = 0;
    int32_t Y = 0;
    int32_t ID = 0;
    std::vector<TPoint> Border;  // the member pixels, seed first
    bool Done = false;

private:
    void DropLostMembers(const TIntMatrix& Avail);
};

class TPeakList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TPeak& operator[](int32_t i) { return FItems[static_cast<size_t>(i)]; }
    const TPeak& operator[](int32_t i) const { return FItems[static_cast<size_t>(i)]; }
    std::vector<TPeak>::iterator begin() { return FItems.begin(); }
    std::vector<TPeak>::iterator end() { return FItems.end(); }
    std::vector<TPeak>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TPeak>::const_iterator end() const { return FItems.end(); }

    // A new colony with ID = the current count and seed p; returns its position.
    int32_t Add(const TPoint& p);
    int32_t Add(int32_t x, int32_t y) { return Add(TPoint{x, y}); }

    // Per colony, in list order: its Area, its Mass(M), its seed value
    // M[Y][X] and its PseudoRadius.
    TDoubleVector AreaVector() const;
    TDoubleVector MassVector(const TDoubleMatrix& M) const;
    TDoubleVector HeightVector(const TDoubleMatrix& M) const;
    TDoubleVector PseudoRadiusVector() const;

private:
    std::vector<TPeak> FItems;
};

class TPitList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const TPoint& operator[](int32_t i) const { return FItems[static_cast<size_t>(i)]; }
    int32_t Add(int32_t x, int32_t y);

    // A piecewise-constant surface of M's shape: every cell takes M's value
    // at the pit nearest to it in Chebyshev distance, the earlier pit in the
    // list winning ties; all 0 without pits. Grown ring by ring around the
    // pits.
    TDoubleMatrix Surface(const TDoubleMatrix& M) const;
    // The same nearest pits as indices into the list, -1 without pits:
    // Nearest keeps its shape (rows of equal length) and is overwritten.
    // Bands of bandRows rows are filled on all processors, each on its own.
    static constexpr int32_t NearestPitsBand = 32;
    void NearestPits(TIntMatrix& Nearest, int32_t bandRows = NearestPitsBand) const;

private:
    std::vector<TPoint> FItems;
};

}  // namespace zentrel
