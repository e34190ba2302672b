#pragma once
// TDBList: the list base of the stored objects of the plate model (plates,
// plate lists, class lists): an owning list of items with the database row
// id of the object and its content hash.
//
// The list owns its items: Delete and Clear free them, Extract hands one
// back to the caller. Hash is meant to be overridden; the base answers it
// with the abstract-method error, as a list kept only for its items (a
// plate's backup of samples) has no content key of its own.

#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentrel {

template <typename T>
class TDBList {
public:
    TDBList() = default;
    TDBList(const TDBList&) = delete;
    TDBList& operator=(const TDBList&) = delete;
    virtual ~TDBList() = default;

    // 32 lower-case hexadecimal characters of the content's MD5 digest.
    virtual QByteArray Hash() const { throw Exception(QStringLiteral("Abstract Error")); }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool InRange(int i) const { return i >= 0 && i < Count(); }
    T* Items(int i) const { return InRange(i) ? FItems[static_cast<size_t>(i)].get() : nullptr; }

    T& Add(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return *FItems.back();
    }
    // Inserts at i (0 to Count).
    T& Insert(int i, std::unique_ptr<T> item) {
        return **FItems.insert(FItems.begin() + i, std::move(item));
    }
    // Puts item at i and hands the item that was there back to the caller;
    // an i out of range changes nothing and hands item itself back.
    std::unique_ptr<T> Put(int i, std::unique_ptr<T> item) {
        if (!InRange(i)) return item;
        std::swap(FItems[static_cast<size_t>(i)], item);
        return item;
    }
    // Removes item i and hands it to the caller; nothing when i is out of range.
    std::unique_ptr<T> Extract(int i) {
        if (!InRange(i)) return nullptr;
        std::unique_ptr<T> item = std::move(FItems[static_cast<size_t>(i)]);
        FItems.erase(FItems.begin() + i);
        return item;
    }
    // Frees item i; nothing when i is out of range.
    void Delete(int i) { Extract(i); }
    void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    int32_t DBId = 0;  // database row id; 0 while unsaved

private:
    std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace zentrel
