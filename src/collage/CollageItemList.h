#pragma once

#include <vector>

#include "collage/CollageItem.h"

class CArchive;
class CZarnovaDoc;

// The collage's photos in stacking order: the first is the bottom one. The
// operations broadcast through the owning document and set its modified
// flag when they change the collage. User-interface thread only.
class CollageItemList
{
public:
    explicit CollageItemList(CZarnovaDoc* pDoc) : m_pDoc(pDoc) {}
    CollageItemList(const CollageItemList&) = delete;
    CollageItemList& operator=(const CollageItemList&) = delete;

    // Appends a copy on top; the caller broadcasts COLLAGE_HINT_ITEM_ADDED.
    void Add(const CollageItem& item);
    // Empties the list; the caller broadcasts COLLAGE_HINT_ITEMS_CLEARED.
    void RemoveAll();
    // Removes the record at index (none outside the list) and broadcasts
    // COLLAGE_HINT_ITEM_REMOVED with its id.
    void RemoveAt(int index);
    // The reorder operations find the first record with id; an unknown id
    // does nothing. BringToTop broadcasts COLLAGE_HINT_REDRAW also when the
    // record already is on top; MoveUp and MoveDown only when they move it.
    void BringToTop(int id);
    void MoveUp(int id);
    void MoveDown(int id);

    // The item records of the collage file. Load appends records up to the
    // first one that cannot be read, which ends it quietly.
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;

    // The first record with id, or null. Valid until the list changes.
    CollageItem* Find(int id);
    const CollageItem* Find(int id) const;
    // Position of the first record with id, or -1.
    int IndexOf(int id) const;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    CollageItem& GetAt(int index) { return m_items.at(static_cast<size_t>(index)); }
    const CollageItem& GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }

    std::vector<CollageItem>::iterator begin() { return m_items.begin(); }
    std::vector<CollageItem>::iterator end() { return m_items.end(); }
    std::vector<CollageItem>::const_iterator begin() const { return m_items.begin(); }
    std::vector<CollageItem>::const_iterator end() const { return m_items.end(); }

private:
    void Changed();
    void Broadcast(int hint, int id);

    CZarnovaDoc* m_pDoc; // the owner; may be null in a list of its own
    std::vector<CollageItem> m_items;
};
