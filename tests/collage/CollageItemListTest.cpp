/*
 * Tests the collage item record and the item list inside the document: id numbering, list order,
 * lookup by id, the modified flag, and which update hints reach the views. The fixture attaches
 * two recording views to one document, so each test can check that both receive the same
 * broadcasts. Fill seeds records and then clears the flag and the recorded calls, so later checks
 * see only the operation under test. The list runs from bottom to top, with the last record on
 * top. A parameterized suite runs each reorder operation on the ids 1, 2, 3 and checks order,
 * hints and flag.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "collage/CollageItem.h"
#include "collage/CollageItemList.h"
#include "support/RecordingView.h"

namespace {

using Codes = std::vector<std::pair<int, int>>;

class CollageItemListTest : public ::testing::Test
{
protected:
    // Both views are registered so that UpdateAllViews reaches them. TearDown unregisters them
    // because the views are members declared after the document and are destroyed before it.
    void SetUp() override
    {
        m_doc.AddView(&m_view);
        m_doc.AddView(&m_other);
    }
    void TearDown() override
    {
        m_doc.RemoveView(&m_view);
        m_doc.RemoveView(&m_other);
    }

    // Items with the given ids, added without any broadcast, flag cleared.
    void Fill(std::initializer_list<int> ids)
    {
        // x is set to ten times the id, so a record keeps a field tied to its id. For example, id
        // 3 carries x 30. ReorderTest uses this to prove whole records moved.
        for (int id : ids) {
            CollageItem item;
            item.id = id;
            item.x = id * 10;
            // Add broadcasts nothing but sets the modified flag, as AddAppendsOnTopSilently shows.
            // This is why the flag is cleared after seeding.
            m_doc.m_items.Add(item);
        }
        m_doc.SetModifiedFlag(false);
        m_view.calls.clear();
        m_other.calls.clear();
    }

    // Returns the ids in list order: bottom first, top last.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const CollageItem& item : m_doc.m_items)
            ids.push_back(item.id);
        return ids;
    }

    CZarnovaDoc m_doc;
    support::RecordingView m_view;
    support::RecordingView m_other;
};

// Each default-constructed item takes the current g_nNextItemId and advances it by one. Copies
// keep their source's id and leave the counter alone.
TEST(CollageItemTest, DefaultsAndIdCounter)
{
    g_nNextItemId = 40;
    const CollageItem a;
    const CollageItem b;
    EXPECT_EQ(a.id, 40);
    EXPECT_EQ(b.id, 41);
    EXPECT_EQ(g_nNextItemId, 42);
    const CollageItem copy = b; // copies keep the id and take none
    EXPECT_EQ(copy.id, 41);
    EXPECT_EQ(g_nNextItemId, 42);

    EXPECT_EQ(a.path, "");
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.height, 0);
    EXPECT_EQ(a.opacity, 255);
    EXPECT_EQ(a.rotation, 0);
    EXPECT_EQ(a.framePath, "");
    EXPECT_TRUE(a.whiteBorder);

    // After handing out INT_MAX, the counter is expected to read INT_MIN.
    g_nNextItemId = INT_MAX;
    const CollageItem last;
    EXPECT_EQ(last.id, INT_MAX);
    EXPECT_EQ(g_nNextItemId, INT_MIN);
}

TEST_F(CollageItemListTest, AddAppendsOnTopSilently)
{
    // An empty Fill still clears the flag and the recorded calls, so only Add's effects remain to
    // be checked.
    Fill({});
    CollageItem item;
    item.id = 7;
    m_doc.m_items.Add(item);
    EXPECT_EQ(Ids(), (std::vector<int>{7}));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_view.calls.empty());
}

TEST_F(CollageItemListTest, RemoveAtBroadcastsRemovedId)
{
    // Removing index 1 from {3, 4, 5} drops id 4. One ITEM_REMOVED hint with object 4 and a null
    // sender goes to both views.
    Fill({3, 4, 5});
    m_doc.m_items.RemoveAt(1);
    EXPECT_EQ(Ids(), (std::vector<int>{3, 5}));
    EXPECT_EQ(m_view.Codes(), (Codes{{COLLAGE_HINT_ITEM_REMOVED, 4}}));
    EXPECT_EQ(m_other.Codes(), m_view.Codes());
    ASSERT_EQ(m_view.calls.size(), 1u);
    EXPECT_EQ(m_view.calls[0].sender, nullptr);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CollageItemListTest, RemoveAtOutsideListDoesNothing)
{
    // Index -1, index 2 (one past the last of two records) and INT_MAX all fall outside the list.
    // None removes anything, broadcasts or sets the flag.
    Fill({3, 4});
    for (int index : {-1, 2, INT_MAX})
        m_doc.m_items.RemoveAt(index);
    EXPECT_EQ(Ids(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(m_view.calls.empty());
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CollageItemListTest, RemoveAllSendsNothing)
{
    // RemoveAll sets the flag only when there was something to remove. It never broadcasts.
    Fill({});
    m_doc.m_items.RemoveAll();
    EXPECT_FALSE(m_doc.IsModified()) << "emptying an empty collage changes nothing";
    Fill({1, 2});
    m_doc.m_items.RemoveAll();
    EXPECT_TRUE(m_doc.m_items.IsEmpty());
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_view.calls.empty());
}

// One reorder scenario. op is the list method called with id; order is the expected ids from
// bottom to top; redraw says whether a single REDRAW hint with object -1 is expected; modified is
// the expected flag.
struct ReorderCase
{
    const char* name;
    void (CollageItemList::*op)(int);
    int id;
    std::vector<int> order;
    bool redraw;
    bool modified;
};

class ReorderTest : public CollageItemListTest, public ::testing::WithParamInterface<ReorderCase>
{
};

TEST_P(ReorderTest, MovesAndBroadcasts)
{
    const ReorderCase& c = GetParam();
    Fill({1, 2, 3});
    (m_doc.m_items.*c.op)(c.id);
    EXPECT_EQ(Ids(), c.order);
    // A reorder either sends exactly one REDRAW hint or nothing at all.
    const Codes expected = c.redraw ? Codes{{COLLAGE_HINT_REDRAW, -1}} : Codes{};
    EXPECT_EQ(m_view.Codes(), expected);
    EXPECT_EQ(m_other.Codes(), m_view.Codes());
    EXPECT_EQ(m_doc.IsModified(), c.modified);
    // Records move whole: every field travels with its id.
    for (const CollageItem& item : m_doc.m_items)
        EXPECT_EQ(item.x, item.id * 10);
}

// BringToTop on the record already on top still redraws but leaves the flag clear. MoveUp of the
// top record, MoveDown of the bottom one, and any op on the unknown id 9 do neither. Each case's
// name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Ops, ReorderTest,
    ::testing::Values(ReorderCase{"TopOfBottom", &CollageItemList::BringToTop, 1, {2, 3, 1}, true, true},
                      ReorderCase{"TopOfMiddle", &CollageItemList::BringToTop, 2, {1, 3, 2}, true, true},
                      ReorderCase{"TopOfTop", &CollageItemList::BringToTop, 3, {1, 2, 3}, true, false},
                      ReorderCase{"TopOfUnknown", &CollageItemList::BringToTop, 9, {1, 2, 3}, false, false},
                      ReorderCase{"UpOfBottom", &CollageItemList::MoveUp, 1, {2, 1, 3}, true, true},
                      ReorderCase{"UpOfTop", &CollageItemList::MoveUp, 3, {1, 2, 3}, false, false},
                      ReorderCase{"UpOfUnknown", &CollageItemList::MoveUp, 9, {1, 2, 3}, false, false},
                      ReorderCase{"DownOfTop", &CollageItemList::MoveDown, 3, {1, 3, 2}, true, true},
                      ReorderCase{"DownOfBottom", &CollageItemList::MoveDown, 1, {1, 2, 3}, false, false},
                      ReorderCase{"DownOfUnknown", &CollageItemList::MoveDown, 9, {1, 2, 3}, false, false}),
    [](const ::testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

TEST_F(CollageItemListTest, FindTakesFirstRecordWithId)
{
    // Id 4 appears twice. Giving the second one x 99 lets the checks tell which record Find and
    // MoveUp pick.
    Fill({4, 6, 4});
    m_doc.m_items.GetAt(2).x = 99;
    ASSERT_NE(m_doc.m_items.Find(4), nullptr);
    EXPECT_EQ(m_doc.m_items.Find(4)->x, 40);
    EXPECT_EQ(m_doc.m_items.IndexOf(6), 1);
    EXPECT_EQ(m_doc.m_items.Find(5), nullptr);
    EXPECT_EQ(m_doc.m_items.IndexOf(5), -1);
    // The first 4 moves from index 0 to index 1, so index 1 now holds x 40, not 99.
    m_doc.m_items.MoveUp(4); // the first 4 moves
    EXPECT_EQ(m_doc.m_items.GetAt(1).x, 40);
}

} // namespace
