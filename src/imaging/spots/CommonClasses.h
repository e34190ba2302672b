#pragma once
// The types in which the colonies detected on a plate image travel through the
// program: TSampleCoords (position and size shared by a spot and the colony
// sample made from it), TPointList (one spot: its pixels and its measures) and
// TSpotList (the owning list of a plate image's spots), with their versioned
// stream formats; also the grid text export and the MySQL date-time texts.
//
// The types have no locks: one thread at a time builds or changes a list. The
// colony-acquisition thread may let worker tasks write the Radius and
// ActualPoint of their own spot while nothing else touches the list.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PointTypes.h"
#include "core/streams/Streams.h"
#include "imaging/geometry/Points.h"
#include "platform/DateTime.h"

class QAbstractItemModel;

namespace zentrel {

// Position, equivalent diameter and roundness. For a spot X, Y are the image
// column and row of its mass centre; for a colony sample plate millimetres.
// Stored as a 40-byte block: ind, 4 padding bytes (written as 0), X, Y, D, R.
struct TSampleCoords {
    int32_t ind = 0;  // sample number; spots leave it 0
    double X = 0.0;
    double Y = 0.0;
    double D = 0.0;  // equivalent diameter in millimetres
    double R = 0.0;  // roundness

    // ind, X and Y as a point, and back.
    TPointDouble point() const;
    void SetPoint(const TPointDouble& p);
    TPointF AsPointF() const;

    friend bool operator==(const TSampleCoords&, const TSampleCoords&) = default;
};

// The stored 40-byte block. Reading takes what the stream still holds; bytes
// the stream cannot give keep the value they had.
void WriteSampleCoords(TStream& stream, const TSampleCoords& value);
void LoadSampleCoords(TStream& stream, TSampleCoords& value);

// One detected spot: its pixels (x = column, y = row) and its measures.
class TPointList {
public:
    static constexpr int32_t StreamVersion = 3;

    void Add(const TPoint& p);
    void Add(int32_t x, int32_t y);
    void Add(const TPointList& pList);

    // The i-th pixel; i must lie below Count.
    TPoint& data(int i) { return list[i]; }
    const TPoint& data(int i) const { return list[i]; }
    int Count() const { return static_cast<int>(list.size()); }
    // Sizes the pixel array to exactly n pixels; new pixels are (0, 0).
    void SetCount(int n);

    // Smallest and largest x and y (both inclusive); (0, 0, 0, 0) when empty.
    QRect GetRect() const;
    double GetRoundness() const;
    // Diameter in pixels of the disc with the spot's area.
    double EffectiveDiameter() const;
    // Mean pixel position; (0, 0) when empty.
    TPointDouble MassCenter() const;
    bool IsPointIn(int32_t x, int32_t y) const;
    // Direction from the lower to the upper half of the spot, radians.
    double Angle() const;
    // First principal direction of the pixel cloud; (0, 0) below two pixels.
    TPointDouble FirstPC() const;
    void DisconnectFromSampleList();

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);

    bool Ok = false;      // accepted (in the window: selected for scanning)
    bool AreaOk = false;  // pixel count within the finder's area limits
    TSampleCoords xydr;
    int32_t SampleIndex = -1;  // colony sample taken from the spot; -1 for none
    double StageX = -1.0;      // stage position of the capture; -1 for none
    double StageY = -1.0;
    float NeighbourDist = 0.0f;  // millimetres to the nearest other spot
    double Radius = 0.0;         // see MergeOverlapped and the acquisition thread
    double SuperPar = 0.0;       // tour ordering score
    TPointDouble ActualPoint;
    uint32_t Color = 0;  // 24-bit RGB kept with the spot

private:
    std::vector<TPoint> list;
};

// The spots of one plate image; owns them.
class TSpotList {
public:
    static constexpr int32_t StreamVersion = 2;

    int Count() const { return static_cast<int>(FItems.size()); }
    TPointList& operator[](int i) { return *FItems[i]; }
    const TPointList& operator[](int i) const { return *FItems[i]; }
    // Appends a new empty spot and returns it.
    TPointList* Add();
    void Delete(int i);
    void Clear();

    // The spot at ItemIndex; none when ItemIndex is out of range.
    TPointList* ActiveSpot() const;
    // The i-th spot whose Ok is set; none when there are fewer.
    TPointList* Selected(int i) const;
    int SelectedCount() const;

    // p relative to Origin with the vertical axis pointing up.
    TPointDouble Centered(const TPointDouble& p) const;
    // Mean of the spots' mass centres, each spot counting once.
    TPointDouble PlateMassCenter() const;
    // The largest spot rounder than 0.7; -1 when none.
    int TheBiggestDot() const;
    // The spot whose mass centre lies nearest; only Ok spots unless IncludeAll.
    int FindClosest(const TPointDouble& p, bool IncludeAll) const;
    int FindClosest(double x, double y, bool IncludeAll) const;
    int FindSpotBySampleIndex(int32_t ind) const;
    void DisconnectFromSampleList();
    // Deletes every spot whose Ok is false.
    void Purge();
    // Joins spots whose equivalent discs overlap; true when any were joined.
    bool MergeOverlapped();
    // Each spot's distance in millimetres to its nearest neighbour.
    void SetNeighbourDist(float dpm);
    // Orders the spots for the colony tour.
    void SortBySuperPar(float dpm);
    void SortByRoundness();
    void SortByRadius();

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);

    int ItemIndex = -1;
    TPointDouble Origin;  // image centre in pixels
    float minDist = 0.0f;
    float MaxDist = 0.0f;

private:
    template <typename Less>
    void SortAndNumber(Less less);

    std::vector<std::unique_ptr<TPointList>> FItems;
};

// Writes the cells of a table (display texts, rows from 0, columns from 0)
// as Windows-1252 text: cells separated by a tab, each row ended by CR LF.
// A file that cannot be created or written raises.
void SaveGridAsText(const QString& FileName, const QAbstractItemModel& Grid);

// YYYYMMDDhhmmss, the milliseconds dropped.
QByteArray DateTimeToMysql(TDateTime DateTime);
// Reads the layout YYYY-MM-DD hh:mm:ss of a database column; a text shorter
// than 19 characters after trimming gives 0. Fields that are not decimal
// numbers, or that form no valid date and time, raise Exception.
TDateTime MysqlToDateTime(const QByteArray& Text);

}  // namespace zentrel
