/*
 * Ranks found colonies against a query by fingerprint distance and converts fingerprints to and
 * from stored bytes. Add measures an offered item and puts a reduced copy into the sorted, bounded
 * Tail under csection. The stash works by mark and sweep: Unuse clears the marks, Stash sets them
 * on entries still wanted, and Purge drops the rest, so the calls have to come in that order.
 */
#include "database/search/SearchData.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>

#include "analysis/plates/Sample.h"
#include "core/numerics/Metrics.h"

namespace zentrel {

// The fingerprint, names and thumbnail are not copied. Used is set so that a Purge after stashing
// keeps the new entry.
std::unique_ptr<TSearchItem> TSearchItem::Clon() const {
    auto item = std::make_unique<TSearchItem>();
    item->Distance = Distance;
    item->DbName = DbName;
    item->PlateID = PlateID;
    item->ColonyID = ColonyID;
    item->Used = true;
    return item;
}

TSearchData::TSearchData(const QString& PlateName, TSample& Sample) {
    OwnData.ColonyID = Sample.DBId;
    OwnData.PlateID = Sample.PlateID;
    OwnData.PlateName = PlateName;
    OwnData.ColonyName = Sample.sName;
    OwnData.Thumb = std::make_unique<TThumbBitmap>(Sample.Thumb());
    OwnData.Fingerprint = Sample.Fingerprint;
    ID = Sample.ID;
    Checked = Sample.Checked;
}

std::unique_ptr<TSearchData> TSearchData::CreateTest() {
    auto data = std::make_unique<TSearchData>();
    QRandomGenerator* random = QRandomGenerator::global();
    data->OwnData.ColonyID = static_cast<int32_t>(random->bounded(1000));
    data->OwnData.PlateID = static_cast<int32_t>(random->bounded(100));
    data->OwnData.PlateName = QStringLiteral("test");
    data->OwnData.ColonyName = QString::number(data->OwnData.ColonyID);
    return data;
}

int TSearchData::Add(TSearchItem& Item) {
    if (OwnData.PlateID == Item.PlateID && OwnData.DbName == Item.DbName) return -1;
    // The distance reads the query's fingerprint over the item's length:
    // only fingerprints of the same length are comparable.
    if (OwnData.Fingerprint.empty() || Item.Fingerprint.size() != OwnData.Fingerprint.size()) return -1;
    // Computed before the lock is taken, so threads offering to the same query wait for each other
    // only during the insertion.
    Item.Distance = CumulativeDistanceS(Item.Fingerprint, OwnData.Fingerprint);
    if (Item.Distance == 0.0f) return -1;
    std::lock_guard lock(csection);
    // upper_bound puts an equal distance behind those already there: offering 0.2 to 0.1, 0.2, 0.5
    // gives position 2.
    const auto at = std::upper_bound(Tail.begin(), Tail.end(), Item.Distance,
                                     [](float d, const std::unique_ptr<TSearchItem>& e) { return d < e->Distance; });
    const int position = static_cast<int>(at - Tail.begin());
    // In a full list an item farther than all ten gets position 10 and is refused; positions 0 to
    // 9 push out the last entry.
    if (position >= NearestCount) return -1;
    Tail.insert(at, Item.Clon());
    if (static_cast<int>(Tail.size()) > NearestCount) Tail.pop_back();
    return position;
}

void TSearchData::ClearTail() {
    std::lock_guard lock(csection);
    Tail.clear();
}

TSearchItem* TSearchItemStash::Stash(const TSearchItem& Item) {
    // Both fields are compared because colonies of different databases can share an id. The
    // returned pointer survives growth of Items, but not a Purge or Clear that removes the entry.
    for (const auto& entry : Items)
        if (entry->ColonyID == Item.ColonyID && entry->DbName == Item.DbName) {
            entry->Used = true;
            return entry.get();
        }
    Items.push_back(Item.Clon());
    return Items.back().get();
}

void TSearchItemStash::Unuse() {
    for (const auto& entry : Items) entry->Used = false;
}

void TSearchItemStash::Purge() {
    std::erase_if(Items, [](const std::unique_ptr<TSearchItem>& e) { return !e->Used; });
}

TSingleVector FingerprintFromBlob(const QByteArray& Blob) {
    // The integer division drops the rest: 10 bytes give 2 values, and fewer than 4 bytes an empty
    // fingerprint.
    TSingleVector fingerprint(static_cast<size_t>(Blob.size()) / 4);
    for (size_t i = 0; i < fingerprint.size(); ++i)
        fingerprint[i] = qFromLittleEndian<float>(Blob.constData() + 4 * i);
    return fingerprint;
}

QByteArray FingerprintToBlob(const TSingleVector& Fingerprint) {
    QByteArray blob(static_cast<qsizetype>(Fingerprint.size() * 4), '\0');
    for (size_t i = 0; i < Fingerprint.size(); ++i) qToLittleEndian<float>(Fingerprint[i], blob.data() + 4 * i);
    return blob;
}

}  // namespace zentrel
