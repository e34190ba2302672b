#pragma once
// The base of the chart's interactive tools (cursor lines, bands, gates): an
// element with an extent in chart values, the set of chart events a release
// leaves pending, and the chart's two lists of elements.

#include "chart/elements/LumoCommon.h"

#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

namespace zentrel {

// Chart events a tool's release leaves for the chart to raise, in this order.
enum TLumoEvent : uint8_t {
    lumoeSelectToolChange,
    lumoeSelectToolCreate,
    lumoeEndCapture,
    lumoeSelectToolClick,
    lumoeCursorToolChange,
    lumoeBandToolChange,
    lumoeBandToolClick,
};

// A set of TLumoEvent, one bit per member at its position.
class TLumoEvents {
public:
    TLumoEvents() = default;
    TLumoEvents(std::initializer_list<TLumoEvent> members) {
        for (TLumoEvent e : members) bits |= uint8_t(1u << e);
    }
    bool Contains(TLumoEvent e) const { return (bits >> e) & 1u; }
    void Include(TLumoEvent e) { bits |= uint8_t(1u << e); }
    bool Empty() const { return bits == 0; }
    friend bool operator==(TLumoEvents, TLumoEvents) = default;

private:
    uint8_t bits = 0;
};

class TLumoTool : public TLumoCommon {
public:
    // Joins the chart's tool list; VertexSize 10.
    explicit TLumoTool(TLumoChart* aChart);
    ~TLumoTool() override;

    virtual void SetVertexSize(int Value);
    // Whether a point in chart values lies inside the tool.
    virtual bool IsValueIn(float x, float y);
    // The same for a point in control pixels.
    virtual bool IsXYIn(int x, int y);
    virtual float MinXVal() = 0;
    virtual float MaxXVal() = 0;
    virtual float MinYVal() = 0;
    virtual float MaxYVal() = 0;

    int VertexSize() const { return fVertexSize; }
    // (MinXVal, MinYVal) to (MaxXVal, MaxYVal).
    QRectF ValRect();

    bool HasX = false;
    bool HasY = false;
    bool Marker = false;
    float XLeft = 0.0f;
    float XRight = 0.0f;

protected:
    int32_t fVertexSize = 0;
};

// A list of elements that either owns them (removing or clearing frees them)
// or only refers to them.
template <class T>
class TLumoElementList {
public:
    explicit TLumoElementList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
    ~TLumoElementList() { ClearItems(); }
    TLumoElementList(const TLumoElementList&) = delete;
    TLumoElementList& operator=(const TLumoElementList&) = delete;

    int Count() const { return int(Items.size()); }
    T* operator[](int i) const { return Items[size_t(i)]; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
    int IndexOf(const T* item) const {
        for (size_t i = 0; i < Items.size(); ++i)
            if (Items[i] == item) return int(i);
        return -1;
    }
    void Add(T* item) { Items.push_back(item); }
    void Insert(int index, T* item) { Items.insert(Items.begin() + index, item); }
    // Takes the item out without freeing it; nothing when absent.
    void Extract(const T* item) {
        const int i = IndexOf(item);
        if (i >= 0) Items.erase(Items.begin() + i);
    }
    // Takes the item at index out and frees it when the list owns it.
    void Delete(int index) {
        T* item = Items[size_t(index)];
        Items.erase(Items.begin() + index);
        if (OwnsObjects) delete item;
    }
    void Remove(const T* item) {
        const int i = IndexOf(item);
        if (i >= 0) Delete(i);
    }

protected:
    // Empties the list first, so that elements leaving their chart while
    // they are freed find nothing left to leave.
    void ClearItems() {
        std::vector<T*> taken;
        taken.swap(Items);
        if (OwnsObjects)
            for (T* item : taken) delete item;
    }

private:
    std::vector<T*> Items;
    bool OwnsObjects;
};

class TLumoToolList : public TLumoElementList<TLumoTool> {
public:
    using TLumoElementList::TLumoElementList;
    // The first tool standing for Obj, or -1.
    int IndexOfObject(TObjectRef Obj) const;
    // Raises OnBeforeClear, then empties the list (freeing owned tools).
    void Clear();

    std::function<void(TLumoToolList*)> OnBeforeClear;
};

class TLumoSeries;

class TLumoSeriesList : public TLumoElementList<TLumoSeries> {
public:
    using TLumoElementList::TLumoElementList;
    void Clear() { ClearItems(); }
    // The largest Count among the series; 0 for an empty list.
    int MaxCount() const;
};

}  // namespace zentrel
