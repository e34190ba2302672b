#pragma once
// The data of the colony similarity search: one found colony (TSearchItem),
// one query colony with its ten nearest matches (TSearchData), and the stash
// of drawn matches that lets every distinct colony load its thumbnail and
// names once (TSearchItemStash).
//
// A fingerprint is a colony's normalised radial intensity profile; two
// fingerprints are compared with CumulativeDistanceS. Only fingerprints of
// the query's own length are compared: a shorter or longer one, or a query
// without fingerprint, gives no match.
//
// Threads: worker threads call TSearchData::Add; the main thread reads Tail
// under the same csection. The stash is main-thread only.

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/images/ULumoBitmap.h"

namespace zentrel {

class TSample;

// Length of every query's list of nearest matches.
constexpr int NearestCount = 10;

struct TSearchItem {
    float Distance = 0.0f;
    QString DbName;
    int32_t PlateID = 0;
    int32_t ColonyID = 0;
    TSingleVector Fingerprint;
    bool Used = false;
    QString PlateName, ColonyName;
    std::unique_ptr<TThumbBitmap> Thumb;

    // Distance, DbName, PlateID and ColonyID, with Used set.
    std::unique_ptr<TSearchItem> Clon() const;
};

class TSearchData {
public:
    TSearchData() = default;
    // The query of one sample of plate PlateName.
    TSearchData(const QString& PlateName, TSample& Sample);
    // A query with random ids, plate name "test" and no fingerprint.
    static std::unique_ptr<TSearchData> CreateTest();

    // Offers a found colony: the position at which a copy went into Tail,
    // or -1 when it was not taken (own plate, distance 0, other fingerprint
    // length, or beyond the nearest ten). Sets Item.Distance when compared.
    int Add(TSearchItem& Item);
    void ClearTail();

    std::mutex csection;
    TSearchItem OwnData;
    int64_t ID = 0;
    bool Checked = false;
    std::vector<std::unique_ptr<TSearchItem>> Tail;  // ascending Distance, under csection
};

class TSearchItemStash {
public:
    // The entry with Item's ColonyID and DbName (Used set), or a new Clon.
    TSearchItem* Stash(const TSearchItem& Item);
    void Unuse();
    void Purge();
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }

private:
    std::vector<std::unique_ptr<TSearchItem>> Items;
};

// A stored fingerprint: consecutive little-endian 32-bit floats; trailing
// bytes short of a float are ignored.
TSingleVector FingerprintFromBlob(const QByteArray& Blob);
// The bytes FingerprintFromBlob reads back.
QByteArray FingerprintToBlob(const TSingleVector& Fingerprint);

}  // namespace zentrel
