/*
 * Keeps the collage's items in a vector ordered bottom to top and edits them in place. Each edit
 * that changes the list marks the owning document modified through Changed, and the edits that
 * views must learn of broadcast a hint through the document. Load and Store read and write the
 * same item records in list order. Lookups by id scan linearly and stop at the first match.
 */
#include "collage/CollageItemList.h"

#include <optional>
#include <utility>

#include <QVariant>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"

// A list made without a document skips this, so it can be used on its own.
void CollageItemList::Changed()
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(true);
}

void CollageItemList::Broadcast(int hint, int id)
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, hint, id);
}

void CollageItemList::Add(const CollageItem& item)
{
    m_items.push_back(item);
    Changed();
}

void CollageItemList::RemoveAll()
{
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

void CollageItemList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // The id is read before the erase, which would leave the index pointing at the next record.
    const int id = m_items[static_cast<size_t>(index)].id;
    m_items.erase(m_items.begin() + index);
    Changed();
    // Broadcast after the erase, so views that read the document already find the list without the
    // item.
    Broadcast(COLLAGE_HINT_ITEM_REMOVED, id);
}

void CollageItemList::BringToTop(int id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return;
    // Copy, erase and append keep the others in their order: [A, B, C] with B brought up becomes
    // [A, C, B].
    if (index != GetCount() - 1) {
        CollageItem item = m_items[static_cast<size_t>(index)];
        m_items.erase(m_items.begin() + index);
        m_items.push_back(std::move(item));
        Changed();
    }
    // Sent even when nothing moved, and then without marking the document modified.
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, COLLAGE_HINT_REDRAW);
}

void CollageItemList::MoveUp(int id)
{
    const int index = IndexOf(id);
    if (index < 0 || index == GetCount() - 1)
        return;
    std::swap(m_items[static_cast<size_t>(index)], m_items[static_cast<size_t>(index) + 1]);
    Changed();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, COLLAGE_HINT_REDRAW);
}

void CollageItemList::MoveDown(int id)
{
    const int index = IndexOf(id);
    // Index 0, the bottom record, has nothing below it; -1 for an unknown id is caught here too.
    if (index < 1)
        return;
    std::swap(m_items[static_cast<size_t>(index)], m_items[static_cast<size_t>(index) - 1]);
    Changed();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, COLLAGE_HINT_REDRAW);
}

void CollageItemList::Load(CArchive& ar)
{
    // The file has no record count: records run to its end, and the read
    // that meets the end (or a damaged record) stops the loop.
    std::optional<int> largestId;
    // One largestId serves every record, so after the loop g_nNextItemId lies past the largest id
    // read. Records read before the failing one stay in the list, and the half-read item is
    // dropped with its local copy.
    for (;;) {
        CollageItem item;
        try {
            item.Load(ar, &largestId);
        } catch (const CArchiveException&) {
            return;
        }
        m_items.push_back(item);
        // Views are told of each record as it arrives and can make its tracker at once.
        Broadcast(COLLAGE_HINT_ITEM_ADDED, item.id);
    }
}

void CollageItemList::Store(CArchive& ar) const
{
    for (const CollageItem& item : m_items)
        item.Store(ar);
}

CollageItem* CollageItemList::Find(int id)
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : &m_items[static_cast<size_t>(index)];
}

const CollageItem* CollageItemList::Find(int id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : &m_items[static_cast<size_t>(index)];
}

int CollageItemList::IndexOf(int id) const
{
    // With duplicate ids only the lowest position is ever found.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}
