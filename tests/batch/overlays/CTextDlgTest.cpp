#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "batch/ColorButton.h"
#include "batch/UpDownButton.h"
#include "batch/overlays/CTextDlg.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/OverlayFixtures.h"
#include "framework/AfxMessageBox.h"
#include "support/Screenshots.h"

namespace {

class CTextDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        text.Reset();
        parent.resize(400, 300);
        dlg = std::make_unique<CTextDlg>(&text, &parent);
        dlg->Create(nullptr);
    }

    QStringList messages;
    ScopedMessageBoxHook hook{[this](const QString& t, UINT) {
        messages << t;
        return IDOK;
    }};
    QWidget parent;
    TextObject text;
    std::unique_ptr<CTextDlg> dlg;
};

// Types into the size box as the user does.
void TypeSize(CTextDlg& dlg, const QString& typed)
{
    dlg.m_cbSize->lineEdit()->clear();
    QTest::keyClicks(dlg.m_cbSize->lineEdit(), typed);
}

} // namespace

TEST_F(CTextDlgTest, OpensOnAResetOverlayWithItsSettings)
{
    EXPECT_EQ(dlg->m_editText->toPlainText(), "Text");
    ASSERT_GE(dlg->m_cbFont->currentIndex(), 0);
    // No "Arial" here: the family it resolves to is selected, the face stays.
    EXPECT_EQ(dlg->m_cbFont->currentText(), QFontInfo(QFont("Arial")).family());
    EXPECT_EQ(text.m_strFace, "Arial");
    EXPECT_EQ(dlg->m_cbSize->currentText(), "28");
    ASSERT_EQ(dlg->m_cbSize->count(), 28);
    EXPECT_EQ(dlg->m_cbSize->itemText(0), "8");
    EXPECT_EQ(dlg->m_cbSize->itemText(27), "100");
    EXPECT_TRUE(dlg->m_btnLeft->isChecked());
    EXPECT_FALSE(dlg->m_btnCenter->isChecked());
    EXPECT_TRUE(dlg->m_checkAntialias->isChecked());
    EXPECT_EQ(dlg->m_sliderOpacity->value(), 255);
    EXPECT_EQ(dlg->m_sliderShadowOpacity->value(), 255);
    EXPECT_FALSE(dlg->m_checkShadow->isChecked());
    EXPECT_FALSE(dlg->m_editShadowX->isEnabled());
    EXPECT_FALSE(dlg->m_btnShadowColor->isEnabled());
    EXPECT_TRUE(dlg->m_checkShadow->isEnabled());
    EXPECT_EQ(dlg->m_editShadowX->text(), "3");
    EXPECT_EQ(dlg->m_editShadowY->text(), "3");
    EXPECT_EQ(dlg->m_editBlur->text(), "0");
    EXPECT_TRUE(messages.isEmpty());
    support::SaveScreenshot(*dlg, "batch-text-dialog");
}

namespace {

struct SizeCase
{
    const char* name;
    const char* typed;
    bool pasted;       // the whole text at once, else key by key
    int size;          // the overlay's size afterwards
    const char* shown; // the size box's text afterwards
    bool refused;      // told "Enter an integer between 1 and 500."
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedSizeTest : public CTextDlgTest, public ::testing::WithParamInterface<SizeCase>
{
};

} // namespace

// Seven to the largest size a file keeps are taken; a text above it is refused and the box
// shows the size in force again, so that it never shows one size while another is drawn.
TEST_P(TypedSizeTest, TakesSevenToTheLargestSizeAFileKeeps)
{
    const SizeCase& c = GetParam();
    if (c.pasted) {
        dlg->m_cbSize->setEditText(QString::fromLatin1(c.typed));
        dlg->OnEditChangeSize();
    } else {
        TypeSize(*dlg, QString::fromLatin1(c.typed));
    }
    EXPECT_EQ(text.m_nSize, c.size);
    EXPECT_EQ(dlg->m_cbSize->currentText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(messages.isEmpty(), !c.refused);
    for (const QString& message : messages)
        EXPECT_EQ(message, "Enter an integer between 1 and 500.");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TypedSizeTest,
    ::testing::Values(SizeCase{"six", "6", false, 28, "6", false}, SizeCase{"seven", "7", false, 7, "7", false},
                      SizeCase{"large", "150", false, 150, "150", false},
                      SizeCase{"largest", "500", false, 500, "500", false},
                      SizeCase{"above_limit", "501", false, 50, "50", true},
                      SizeCase{"far_above_limit", "1001", false, 100, "100", true},
                      SizeCase{"fifty_thousand", "50000", false, 500, "500", true},
                      SizeCase{"fifty_thousand_pasted", "50000", true, 28, "28", true},
                      SizeCase{"beyond_int_pasted", "99999999999", true, 28, "28", true},
                      SizeCase{"letters", "ab", false, 28, "ab", false},
                      SizeCase{"leading_number", "12pt", false, 12, "12pt", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A key that would take the typed size past the limit never reaches the box:
// the box holds no refused size at any moment, the message comes once for
// each such key, and the keys before it keep their effect. Keys sent to the
// combo box itself (which hands them to its edit) are held the same way.
TEST_F(CTextDlgTest, RefusedKeyNeverReachesTheSizeBox)
{
    QStringList held;
    QObject::connect(dlg->m_cbSize->lineEdit(), &QLineEdit::textChanged,
                     [&](const QString& t) { held << QString(t.constData(), t.size()); });
    struct Case
    {
        const char* name;
        bool toCombo; // keys sent to the combo box, not its edit
        const char* start;
        int cursor; // -1: the whole text selected
        const char* keys;
        int size;
        const char* shown;
        int refusals;
    };
    const Case cases[] = {
        {"fifty thousand", false, "", 0, "50000", 500, "500", 2},
        {"through the combo", true, "", 0, "50000", 500, "500", 2},
        {"over the selection", false, "28", -1, "9", 9, "9", 0},
        {"inside the text", false, "50", 1, "00", 500, "500", 1},
        {"letters after a number", false, "500", 3, "pt", 500, "500pt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.m_nSize = 28;
        dlg->m_cbSize->setEditText(QString::fromLatin1(c.start));
        QLineEdit* edit = dlg->m_cbSize->lineEdit();
        if (c.cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.cursor);
        messages.clear();
        held.clear();
        QWidget* target = c.toCombo ? static_cast<QWidget*>(dlg->m_cbSize) : edit;
        QTest::keyClicks(target, QString::fromLatin1(c.keys));
        EXPECT_EQ(text.m_nSize, c.size);
        EXPECT_EQ(dlg->m_cbSize->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(messages.size(), c.refusals);
        for (const QString& t : held)
            EXPECT_LE(t.toLongLong(), CTextDlg::kMaxTypedSize) << t.toStdString();
    }
}

// The extremes each control takes are values a settings file keeps as they
// are: set in the dialog, stored and loaded, they come back unchanged.
TEST_F(CTextDlgTest, EveryValueTheControlsTakeSurvivesTheFile)
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::function<int(const TextObject&)> field;
        int value;
    };
    auto type = [](QLineEdit* edit, const char* typed) {
        edit->clear();
        QTest::keyClicks(edit, typed);
    };
    dlg->m_checkShadow->click();
    const Case cases[] = {
        {"typed size", [&] { TypeSize(*dlg, "500"); }, [](const TextObject& t) { return t.m_nSize; }, 500},
        {"shadow x", [&] { type(dlg->m_editShadowX, "-10"); },
         [](const TextObject& t) { return t.m_nShadowX; }, -10},
        {"shadow y", [&] { type(dlg->m_editShadowY, "10"); },
         [](const TextObject& t) { return t.m_nShadowY; }, 10},
        {"blur", [&] { type(dlg->m_editBlur, "5"); }, [](const TextObject& t) { return t.m_nBlur; }, 5},
        {"opacity", [&] { dlg->m_sliderOpacity->setValue(dlg->m_sliderOpacity->minimum()); },
         [](const TextObject& t) { return t.m_nOpacity; }, 64},
        {"shadow opacity",
         [&] { dlg->m_sliderShadowOpacity->setValue(dlg->m_sliderShadowOpacity->maximum()); },
         [](const TextObject& t) { return t.m_nShadowOpacity; }, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        ASSERT_EQ(c.field(text), c.value);
        TextObject loaded;
        ASSERT_EQ(overlayfixtures::LoadObject(loaded, overlayfixtures::StoreObject(text)), 0);
        EXPECT_EQ(c.field(loaded), c.value);
    }
    EXPECT_TRUE(messages.isEmpty());
    // One step beyond each typed bound is refused.
    type(dlg->m_editShadowX, "11");
    type(dlg->m_editBlur, "6");
    EXPECT_EQ(text.m_nShadowX, 1);
    EXPECT_EQ(text.m_nBlur, 5);
    EXPECT_EQ(messages,
              (QStringList{"Enter an integer between -10 and 10.", "Enter an integer between 0 and 5."}));
}

TEST_F(CTextDlgTest, ListSizeAlignmentAndLiveText)
{
    dlg->m_cbSize->setCurrentIndex(0);
    emit dlg->m_cbSize->activated(0);
    EXPECT_EQ(text.m_nSize, 8);

    dlg->m_btnCenter->click();
    EXPECT_EQ(text.m_nAlign, 1);
    EXPECT_FALSE(dlg->m_btnLeft->isChecked());
    EXPECT_FALSE(dlg->m_btnRight->isChecked());
    dlg->m_btnCenter->click(); // the checked one again: stays centred
    EXPECT_TRUE(dlg->m_btnCenter->isChecked());
    EXPECT_EQ(text.m_nAlign, 1);

    const int narrow = text.m_rect.Width();
    dlg->m_editText->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg->m_editText, " and more");
    EXPECT_EQ(text.m_strText, "Text and more");
    EXPECT_GT(text.m_rect.Width(), narrow);
    QTest::keyClick(dlg->m_editText, Qt::Key_Return);
    QTest::keyClicks(dlg->m_editText, "x");
    EXPECT_EQ(text.m_strText, "Text and more\r\nx");
}

TEST_F(CTextDlgTest, EachNumberEditChecksOnlyItself)
{
    dlg->m_checkShadow->click();
    EXPECT_TRUE(text.m_bShadow);
    EXPECT_TRUE(dlg->m_editShadowX->isEnabled());

    // A lone sign is unfinished: no message, nothing taken.
    dlg->m_editShadowX->clear();
    QTest::keyClicks(dlg->m_editShadowX, "-");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(text.m_nShadowX, 3);
    QTest::keyClicks(dlg->m_editShadowX, "4");
    EXPECT_EQ(text.m_nShadowX, -4);

    dlg->m_editShadowY->clear();
    QTest::keyClicks(dlg->m_editShadowY, "15");
    EXPECT_EQ(messages.last(), "Enter an integer between -10 and 10.");
    EXPECT_EQ(text.m_nShadowY, 1); // "1" was taken before the "5"

    // The bad Y blocks neither the text nor antialias nor the blur.
    messages.clear();
    dlg->m_checkAntialias->click();
    EXPECT_FALSE(text.m_bAntialias);
    dlg->m_editText->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg->m_editText, "!");
    EXPECT_EQ(text.m_strText, "Text!");
    dlg->m_spinBlur->StepBy(1);
    EXPECT_EQ(text.m_nBlur, 1);
    EXPECT_TRUE(messages.isEmpty());

    // OK runs the whole exchange: the bad Y keeps the dialog open.
    dlg->show();
    dlg->accept();
    EXPECT_EQ(messages, QStringList{"Enter an integer between -10 and 10."});
    EXPECT_TRUE(dlg->isVisible());
    dlg->m_editShadowY->setText("2");
    dlg->accept();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST(TextObjectEditProperties, CancelRestoresOkKeeps)
{
    TextObject text;
    text.Reset();
    QWidget parent;
    parent.resize(300, 200);
    const CRect before = text.m_rect;

    auto edit = [&](bool cancel) {
        QTimer::singleShot(0, [cancel] {
            auto* dlg = qobject_cast<CTextDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->m_editText->moveCursor(QTextCursor::End);
            QTest::keyClicks(dlg->m_editText, " longer");
            dlg->m_cbSize->lineEdit()->clear();
            QTest::keyClicks(dlg->m_cbSize->lineEdit(), "40");
            dlg->m_checkShadow->click();
            if (cancel)
                dlg->close(); // the close box acts as Cancel
            else
                dlg->accept();
        });
        text.EditProperties(&parent);
    };

    edit(true);
    EXPECT_EQ(text.m_strText, "Text");
    EXPECT_EQ(text.m_nSize, 28);
    EXPECT_FALSE(text.m_bShadow);
    EXPECT_EQ(text.m_rect, before);

    edit(false);
    EXPECT_EQ(text.m_strText, "Text longer");
    EXPECT_EQ(text.m_nSize, 40);
    EXPECT_TRUE(text.m_bShadow);
    EXPECT_GT(text.m_rect.Width(), before.Width());
}
