/*
 * Tests the collage document's binary archive format and how it is opened and saved. Helpers build
 * archive bytes by hand, with Header for width, height and background and Record for one photo
 * item, and Store and Load run Serialize over an in-memory buffer. The format tests check exact
 * bytes, round trips, the global id counter g_nNextItemId, damaged input and the bounds applied at
 * load. The fixture tests drive New, Open and Save through a single-document template, with a
 * recording view that collects update hints and a message-box hook that records each text.
 */
#include <climits>
#include <memory>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "support/RecordingView.h"
#include "framework/AfxMessageBox.h"
#include "framework/CArchive.h"
#include "framework/CArchiveException.h"
#include "framework/CSingleDocTemplate.h"
#include "support/Files.h"
#include "support/ArchiveBytes.h"

using support::ArchiveString;
using support::Int32;

namespace {

using Codes = std::vector<std::pair<int, int>>;

// The spaces in the hex literals only group bytes for reading; fromHex skips them.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Field order: id, path, x, y, width, height, a one-byte opacity, rotation, frame path, and a
// one-byte white-border flag. Here x to height are 1 to 4, opacity is 255 and the border flag is
// on.
QByteArray Record(qint32 id, const QString& path, const QString& frame = {})
{
    return Int32(id) + ArchiveString(path) + Int32(1) + Int32(2) + Int32(3) + Int32(4) + Hex("ff") +
           Int32(0) + ArchiveString(frame) + Hex("01");
}

// Integers are little-endian, so 1024 is stored as 00 04 00 00. Strings are written as the tag
// fffeff, a length in characters, and UTF-16LE text.
QByteArray Header(qint32 w, qint32 h, const QString& background = {})
{
    return Int32(w) + Int32(h) + ArchiveString(background);
}

QByteArray Store(CZarnovaDoc& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    doc.Serialize(ar);
    return buffer.data();
}

// Loads bytes through Serialize alone; true when it did not throw.
bool Load(CZarnovaDoc& doc, const QByteArray& bytes, CArchiveException::Cause* cause = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException& e) {
        // `cause` is written only on failure and is left as it was otherwise.
        if (cause)
            *cause = e.m_cause;
        return false;
    }
    return true;
}

std::vector<int> Ids(const CZarnovaDoc& doc)
{
    std::vector<int> ids;
    for (const CollageItem& item : doc.m_items)
        ids.push_back(item.id);
    return ids;
}

TEST(CZarnovaDocFormat, FreshDocumentStoresTwelveBytes)
{
    CZarnovaDoc doc;
    EXPECT_EQ(doc.m_nWidth, 1024);
    EXPECT_EQ(doc.m_nHeight, 768);
    EXPECT_TRUE(doc.GetBackground().isEmpty());
    EXPECT_TRUE(doc.m_items.IsEmpty());
    // The twelve bytes are 1024, 768, and an empty background made of the tag plus length 0.
    EXPECT_EQ(Store(doc), Hex("00040000 00030000 fffeff00"));
}

TEST(CZarnovaDocFormat, StoresRecordsFieldByField)
{
    CZarnovaDoc doc;
    doc.m_nWidth = 800;
    doc.m_nHeight = 600;
    doc.m_strBackground = "b";
    CollageItem item;
    item.id = 5;
    item.path = QString::fromUtf8("/p\u00e9");
    item.x = 10;
    item.y = -20;
    item.width = 30;
    item.height = 40;
    item.opacity = 200;
    item.rotation = -30;
    item.framePath = "frame/\xc3\xa9.psi"; // narrow, UTF-8 here
    item.whiteBorder = false;
    doc.m_items.Add(item);
    // 800 is 0x320 and 600 is 0x258. -20 and -30 appear in two's complement, 200 is c8, and
    // whiteBorder false is 00. The frame path has 11 characters, with é written as e900.
    EXPECT_EQ(Store(doc), Hex("20030000 58020000 fffeff01 6200"
                              "05000000 fffeff03 2f00 7000 e900"
                              "0a000000 ecffffff 1e000000 28000000"
                              "c8"
                              "e2ffffff"
                              "fffeff0b 6600 7200 6100 6d00 6500 2f00 e900 2e00 7000 7300 6900"
                              "00"));
}

// Ids 2 and 5, 2 brought to the top: saved as 5 then 2; reading it back
// gives that order and the next new photo id 7.
TEST(CZarnovaDocFormat, ReorderedCollageRoundTrip)
{
    CZarnovaDoc doc;
    for (int id : {2, 5}) {
        CollageItem item;
        item.id = id;
        item.path = QString("p%1").arg(id);
        doc.m_items.Add(item);
    }
    doc.m_items.BringToTop(2);
    const QByteArray bytes = Store(doc);
    // The first 12 bytes are the header, so offset 12 holds the first record's id.
    EXPECT_EQ(bytes.mid(12, 4), Int32(5));
    // Each record takes 38 bytes: an id of 4, "pN" as 4 + 2 x 2 = 8, x and y 8, width and height
    // 8, opacity 1, rotation 4, an empty frame string 4, and the border flag 1.
    EXPECT_EQ(bytes.size(), 12 + 2 * (4 + 8 + 8 + 8 + 1 + 4 + 4 + 1));

    CZarnovaDoc loaded;
    support::RecordingView view;
    loaded.AddView(&view);
    // Set high so the check below shows that loading resets the counter rather than keeping a
    // larger value.
    g_nNextItemId = 100;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(Ids(loaded), (std::vector<int>{5, 2}));
    EXPECT_EQ(loaded.m_items.GetAt(1).path, "p2");
    // A load reports a canvas resize, then clears the items, then adds each item in file order.
    EXPECT_EQ(view.Codes(), (Codes{{COLLAGE_HINT_CANVAS_RESIZED, -1},
                                   {COLLAGE_HINT_ITEMS_CLEARED, -1},
                                   {COLLAGE_HINT_ITEM_ADDED, 5},
                                   {COLLAGE_HINT_ITEM_ADDED, 2}}));
    for (const support::RecordingView::Call& u : view.calls)
        EXPECT_EQ(u.sender, nullptr);
    // Creating an item takes the next id, so it must be 7: the largest id 5, plus one, plus the id
    // taken at the end.
    EXPECT_EQ(CollageItem().id, 7);
    // Storing the loaded document gives back exactly the bytes it was read from.
    EXPECT_EQ(Store(loaded), bytes);
    loaded.RemoveView(&view);
}

TEST(CZarnovaDocFormat, ReadsEveryField)
{
    CZarnovaDoc doc;
    const QByteArray bytes = Header(300, 200, "bg") + Int32(9) + ArchiveString("/x.jpg") + Int32(-4) +
                             Int32(5) + Int32(60) + Int32(70) + Hex("40") + Int32(-180) +
                             ArchiveString("frame\\oak.psi") + Hex("02");
    ASSERT_TRUE(Load(doc, bytes));
    EXPECT_EQ(doc.m_nWidth, 300);
    EXPECT_EQ(doc.m_nHeight, 200);
    EXPECT_EQ(doc.GetBackground(), "bg");
    ASSERT_EQ(doc.m_items.GetCount(), 1);
    const CollageItem& item = doc.m_items.GetAt(0);
    EXPECT_EQ(item.id, 9);
    EXPECT_EQ(item.GetPath(), "/x.jpg");
    EXPECT_EQ(item.x, -4);
    EXPECT_EQ(item.y, 5);
    EXPECT_EQ(item.width, 60);
    EXPECT_EQ(item.height, 70);
    EXPECT_EQ(item.opacity, 0x40);
    EXPECT_EQ(item.rotation, -180);
    EXPECT_EQ(item.GetFramePath(), "frame\\oak.psi") << "stored text is kept";
    EXPECT_TRUE(item.whiteBorder) << "any non-zero byte";
}

// The next new id after a load: largest id read plus one, plus the id taken
// by the read that met the end; the counter wraps at the int32 limit.
TEST(CZarnovaDocFormat, IdCounterAfterLoad)
{
    struct Case
    {
        QByteArray records;
        int expected;
        const char* what;
    };
    // Starting from 50: with 2 and 5 the result is 5 + 1 + 1 = 7; with no records it is 50 + 1 =
    // 51; INT_MAX + 1 wraps to INT_MIN, plus one. With a cut record, id 9 gives 10 and no further
    // read happens.
    const Case cases[] = {
        {Record(2, "a") + Record(5, "b"), 7, "largest + 2"},
        {Record(5, "a") + Record(2, "b"), 7, "order does not matter"},
        {{}, 51, "no records: one id consumed"},
        {Record(INT_MAX, "a"), INT_MIN + 1, "wraps"},
        {Record(-5, "a"), -3, "a negative largest id lowers it"},
        {Record(2, "a") + Int32(9) + Hex("fffe"), 10, "id of a cut record still counts"},
    };
    for (const Case& c : cases) {
        CZarnovaDoc doc;
        g_nNextItemId = 50;
        ASSERT_TRUE(Load(doc, Header(10, 10) + c.records)) << c.what;
        EXPECT_EQ(g_nNextItemId, c.expected) << c.what;
    }
}

TEST(CZarnovaDocFormat, DamagedRecordsEndQuietly)
{
    const QByteArray two = Record(1, "a") + Record(2, "b");
    const QByteArray third = Record(3, "c");
    // Cuts the third record at every length from 1 byte to one short of whole. Load must still
    // succeed and keep the two whole records.
    for (int cut = 1; cut < third.size(); ++cut) {
        CZarnovaDoc doc;
        ASSERT_TRUE(Load(doc, Header(10, 10) + two + third.left(cut))) << cut;
        EXPECT_EQ(Ids(doc), (std::vector<int>{1, 2})) << cut;
    }
    // A malformed string (a 64-bit length beyond the limit) ends it the same way.
    CZarnovaDoc doc;
    ASSERT_TRUE(Load(doc, Header(10, 10) + Record(1, "a") + Int32(2) + Hex("fffeffffffffffffffff") +
                              Hex("ffffffff00000000")));
    // Only the record with id 2 is dropped; the load does not fail.
    EXPECT_EQ(Ids(doc), (std::vector<int>{1}));
}

TEST(CZarnovaDocFormat, DamagedHeaderThrows)
{
    struct Case
    {
        QByteArray bytes;
        CArchiveException::Cause cause;
        int width; // after the failure
        const char* what;
    };
    // The width column shows when the width is stored. It stays 640 when fewer than 8 bytes
    // arrive, and it is already 1024 when only the background is cut. For an invalid size the
    // width is checked first and is never stored.
    const Case cases[] = {
        {Hex("01"), CArchiveException::endOfFile, 640, "1 byte"},
        {Hex("00040000 000300"), CArchiveException::endOfFile, 640, "7 bytes"},
        {Hex("00040000 00030000"), CArchiveException::endOfFile, 1024, "no background"},
        {Hex("00040000 00030000 fffeff05 6100"), CArchiveException::endOfFile, 1024, "background cut"},
        {Header(0, 768), CArchiveException::genericException, 640, "width 0"},
        {Header(1024, -1), CArchiveException::genericException, 640, "negative height"},
    };
    for (const Case& c : cases) {
        CZarnovaDoc doc;
        doc.m_nWidth = 640;
        CollageItem kept;
        doc.m_items.Add(kept);
        CArchiveException::Cause cause = CArchiveException::none;
        EXPECT_FALSE(Load(doc, c.bytes, &cause)) << c.what;
        EXPECT_EQ(cause, c.cause) << c.what;
        EXPECT_EQ(doc.m_nWidth, c.width) << c.what;
    }
}

// One-byte length up to 254 units; 255 switch to 0xFF and a 16-bit length.
TEST(CZarnovaDocFormat, StringLengthForms)
{
    for (int length : {254, 255}) {
        CZarnovaDoc doc;
        doc.m_strBackground = QString(length, 'x');
        const QByteArray bytes = Store(doc);
        if (length == 254) {
            // Offset 8 follows width and height: the tag, then one length byte fe (254).
            EXPECT_EQ(bytes.mid(8, 4), Hex("fffefffe"));
            EXPECT_EQ(bytes.size(), 12 + 2 * length);
        } else {
            // Length byte ff, then the 16-bit little-endian length 00ff (255).
            EXPECT_EQ(bytes.mid(8, 6), Hex("fffeffffff00"));
            // 8 header bytes, a 6-byte prefix, and 2 bytes for each character.
            EXPECT_EQ(bytes.size(), 14 + 2 * length);
        }
        CZarnovaDoc loaded;
        ASSERT_TRUE(Load(loaded, bytes));
        EXPECT_EQ(loaded.GetBackground(), doc.GetBackground());
    }
}

TEST(CZarnovaDocFormat, ReadsEightBitStrings)
{
    CZarnovaDoc doc;
    // Background "bg" and photo path "p\u00e9" (UTF-8 bytes) without the UTF-16 tag.
    const QByteArray bytes = Int32(10) + Int32(10) + Hex("02 6267") + Int32(3) + Hex("03 70c3a9") + Int32(0) +
                             Int32(0) + Int32(0) + Int32(0) + Hex("ff") + Int32(0) + Hex("00") + Hex("00");
    ASSERT_TRUE(Load(doc, bytes));
    EXPECT_EQ(doc.GetBackground(), "bg");
    ASSERT_EQ(doc.m_items.GetCount(), 1);
    // The three bytes after the 03 length decode as UTF-8 into two characters.
    EXPECT_EQ(doc.m_items.GetAt(0).path, QString::fromUtf8("p\u00e9"));
    EXPECT_FALSE(doc.m_items.GetAt(0).whiteBorder);
}

// Sizes no dialog can give, as a damaged or hand-edited file holds them: an
// item of 8000 x 8000 at 45 degrees would take a minute and gigabytes to
// render, a centre near INT_MAX overflows every sum.
TEST(CZarnovaDocFormat, SizesBeyondTheDialogsAreBoundedAtLoad)
{
    CZarnovaDoc doc;
    const QByteArray item = Int32(5) + ArchiveString("p.jpg") + Int32(INT_MAX) + Int32(INT_MIN) + Int32(8000) +
                            Int32(-3) + Hex("ff") + Int32(100000) + ArchiveString("") + Hex("01");
    // Canvas width 100000 becomes 4096 and height 2000 is kept. x and y go to plus and minus
    // kMaxCoordinate, width 8000 becomes 4096, height -3 becomes 0, and rotation 100000 is held at
    // 180.
    ASSERT_TRUE(Load(doc, Header(100000, 2000) + item));
    EXPECT_EQ(doc.m_nWidth, 4096);
    EXPECT_EQ(doc.m_nHeight, 2000);
    ASSERT_EQ(doc.m_items.GetCount(), 1);
    const CollageItem& it = doc.m_items.GetAt(0);
    EXPECT_EQ(it.x, CollageItem::kMaxCoordinate);
    EXPECT_EQ(it.y, -CollageItem::kMaxCoordinate);
    EXPECT_EQ(it.width, 4096);
    EXPECT_EQ(it.height, 0);
    EXPECT_EQ(it.rotation, 180);
}

// New, Open and Save through the single-document template, as the
// application drives them.
class CZarnovaDocFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An empty path makes a new document. Later calls to OpenDocumentFile reuse this same
        // object, so m_doc stays valid through them.
        m_doc = static_cast<CZarnovaDoc*>(m_template.OpenDocumentFile(QString()));
        ASSERT_NE(m_doc, nullptr);
        m_doc->AddView(&m_view);
    }
    void TearDown() override
    {
        // SetUp may have failed before a document existed.
        if (m_doc)
            m_doc->RemoveView(&m_view);
    }

    // The write result is ignored; a failed write shows up when the test opens the path.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        support::WriteFile(path, bytes);
        return path;
    }

    // Adding an item marks the document as modified, as later assertions rely on.
    void AddPhoto(int id)
    {
        CollageItem item;
        item.id = id;
        m_doc->m_items.Add(item);
    }

    QTemporaryDir m_dir;
    CSingleDocTemplate m_template{
        128, "DRAVIK Photo\n\nDRAVIK Photo\nPIC (*.pic)\n.pic\nZarnova.Document\nZarnova.Document",
        [] { return std::make_unique<CZarnovaDoc>(); }};
    CZarnovaDoc* m_doc = nullptr;
    support::RecordingView m_view;
    QStringList m_messages;
    // Records each text and answers No, so every save prompt is declined and nothing is written.
    ScopedMessageBoxHook m_hook{[this](const QString& text, UINT) {
        m_messages << text;
        return IDNO;
    }};
};

TEST_F(CZarnovaDocFileTest, NewKeepsSizeAndBackground)
{
    m_doc->m_nWidth = 500;
    m_doc->m_strBackground = "background/sky.bif";
    AddPhoto(1);
    m_view.calls.clear();
    // New must leave the id counter unchanged.
    const int next = g_nNextItemId;
    ASSERT_NE(m_template.OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(m_doc->m_nWidth, 500);
    EXPECT_EQ(m_doc->GetBackground(), "background/sky.bif");
    EXPECT_TRUE(m_doc->m_items.IsEmpty());
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(g_nNextItemId, next);
    EXPECT_EQ(m_doc->GetTitle(), "Untitled");
    const Codes codes = m_view.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), std::make_pair(int(COLLAGE_HINT_ITEMS_CLEARED), -1)),
              codes.end());
    EXPECT_EQ(m_messages, QStringList{"Save changes to Untitled?"}) << "the added photo made it modified";
}

TEST_F(CZarnovaDocFileTest, OpenReadsFileAndClearsFlag)
{
    const QString path = File("two.pic", Header(320, 240, "bg") + Record(2, "a") + Record(5, "b"));
    m_view.calls.clear();
    ASSERT_NE(m_template.OpenDocumentFile(path), nullptr);
    EXPECT_EQ(m_doc->m_nWidth, 320);
    EXPECT_EQ(Ids(*m_doc), (std::vector<int>{2, 5}));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_doc->GetTitle(), "two.pic");
    EXPECT_TRUE(m_messages.isEmpty());
    const Codes codes = m_view.Codes();
    ASSERT_GE(codes.size(), 5u);
    // The first clear comes from resetting before the read; the rest follows the load order seen
    // in the format test.
    EXPECT_EQ(Codes(codes.begin(), codes.begin() + 5), (Codes{{COLLAGE_HINT_ITEMS_CLEARED, -1},
                                                              {COLLAGE_HINT_CANVAS_RESIZED, -1},
                                                              {COLLAGE_HINT_ITEMS_CLEARED, -1},
                                                              {COLLAGE_HINT_ITEM_ADDED, 2},
                                                              {COLLAGE_HINT_ITEM_ADDED, 5}}));
}

TEST_F(CZarnovaDocFileTest, EmptyFileOpensAsEmptyCollage)
{
    m_doc->m_nWidth = 333;
    m_doc->m_strBackground = "bg";
    AddPhoto(1);
    // With the flag cleared, opening asks no save question.
    m_doc->SetModifiedFlag(false);
    const QString path = File("empty.pic", {});
    ASSERT_NE(m_template.OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(m_doc->m_items.IsEmpty());
    // A zero-byte file opens as an empty collage and keeps the size and background, while a 1-byte
    // file fails.
    EXPECT_EQ(m_doc->m_nWidth, 333);
    EXPECT_EQ(m_doc->GetBackground(), "bg");
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_doc->GetPathName(), path);
    EXPECT_TRUE(m_messages.isEmpty());
}

// Every failed open leaves a new, unmodified, untitled collage without a
// path, so that no later Save writes the empty collage over the file.
TEST_F(CZarnovaDocFileTest, FailedOpenResetsAsNew)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool create;
        const char* message;
    };
    const Case cases[] = {
        {"short.pic", Hex("00040000000300"), true, "Unexpected file format."},
        {"one.pic", Hex("00"), true, "Unexpected file format."},
        {"zero.pic", Header(0, 768), true, "Failed to open document."},
        {"missing.pic", {}, false, nullptr},
    };
    // Two starting states, one document with an item and one without, so a failed open must empty
    // both.
    const QString goods[] = {File("good.pic", Header(320, 240) + Record(1, "a")),
                             File("none.pic", Header(320, 240))};
    for (const QString& good : goods)
        for (const Case& c : cases) {
            ASSERT_NE(m_template.OpenDocumentFile(good), nullptr);
            // Set after the good open, to show that a failed open keeps the size.
            m_doc->m_nWidth = 700;
            m_messages.clear();
            // missing.pic is never created, and its message text is not checked.
            const QString path = c.create ? File(c.name, c.bytes) : m_dir.filePath(c.name);
            SCOPED_TRACE(good.toStdString());
            EXPECT_EQ(m_template.OpenDocumentFile(path), nullptr) << c.name;
            EXPECT_TRUE(m_doc->m_items.IsEmpty()) << c.name;
            EXPECT_FALSE(m_doc->IsModified()) << c.name;
            EXPECT_TRUE(m_doc->GetPathName().isEmpty()) << c.name;
            EXPECT_EQ(m_doc->GetTitle(), "Untitled") << c.name;
            EXPECT_EQ(m_doc->m_nWidth, 700) << c.name << ": size kept";
            // Each failed open shows exactly one message.
            ASSERT_EQ(m_messages.size(), 1) << c.name;
            if (c.message) {
                EXPECT_EQ(m_messages[0], c.message) << c.name;
            }
        }
}

TEST_F(CZarnovaDocFileTest, SaveWritesBytesAndClearsFlag)
{
    AddPhoto(3);
    m_doc->m_items.GetAt(0).path = "p";
    ASSERT_TRUE(m_doc->IsModified());
    const QString path = m_dir.filePath("out.pic");
    ASSERT_TRUE(m_doc->DoSave(path));
    EXPECT_FALSE(m_doc->IsModified());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A new item defaults to position and size 0, opacity 255, rotation 0, an empty frame path and
    // the border flag on.
    EXPECT_EQ(file.readAll(), Header(1024, 768) + Int32(3) + ArchiveString("p") + Int32(0) + Int32(0) +
                                  Int32(0) + Int32(0) + Hex("ff") + Int32(0) + ArchiveString("") + Hex("01"));
}

} // namespace
