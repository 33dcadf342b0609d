/*
 * Drives the margin dialog through its child widgets, which are found by object names that are
 * their numeric control ids. Open presets the members the way a caller does and shows the dialog,
 * which fills the edits from them. The tests then type, click the same-margins check and press OK
 * or Cancel, and read the members back. A message box hook records the validation messages, so a
 * refused value can be seen keeping the dialog open, and one test passes the accepted margins
 * through a MarginFilter's stored bytes and back.
 */
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "batch/CMarginDlg.h"
#include "batch/ColorButton.h"
#include "batch/UpDownButton.h"
#include "batch/filters/MarginFilter.h"
#include "batch/support/FilterFixtures.h"
#include "framework/AfxMessageBox.h"

namespace {

// Each child widget's object name is its decimal control id; if the widget is missing, the current
// test fails and null is returned.
QLineEdit* Edit(const CMarginDlg& dlg, int id)
{
    auto* edit = dlg.findChild<QLineEdit*>(QString::number(id));
    EXPECT_NE(edit, nullptr) << id;
    return edit;
}

UpDownButton* Spin(const CMarginDlg& dlg, int id)
{
    auto* spin = dlg.findChild<UpDownButton*>(QString::number(id));
    EXPECT_NE(spin, nullptr) << id;
    return spin;
}

// The same-margins check box has control id 21045.
QCheckBox* SameCheck(const CMarginDlg& dlg)
{
    return dlg.findChild<QCheckBox*>(QStringLiteral("21045"));
}

// Control ids of the six edits. Their arrow buttons are 21038 for the radius, 21039 for the one
// margin and 21040 to 21043 for the four sides.
constexpr int kRadius = 21044, kMargin = 21046, kTop = 21047, kBottom = 21048, kLeft = 21027, kRight = 21028;
constexpr int kSideEdits[] = {kTop, kBottom, kLeft, kRight};
constexpr int kSideSpins[] = {21040, 21041, 21042, 21043};

// Presets as the caller makes them, then the dialog shown (which initialises it).
void Open(CMarginDlg& dlg)
{
    // Each side gets a different value, so every edit's text shows which member filled it.
    dlg.m_nRadius = 7;
    dlg.m_nMargin = 3;
    dlg.m_nLeft = 3;
    dlg.m_nTop = 4;
    dlg.m_nRight = 5;
    dlg.m_nBottom = 6;
    dlg.m_btnColor->SetColor(QColor(10, 20, 30));
    dlg.show();
}

} // namespace

TEST(CMarginDlgTest, ShowsThePresetsWithSameMarginsSet)
{
    CMarginDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Margin");
    EXPECT_TRUE(dlg.m_bSameMargins);
    Open(dlg);
    EXPECT_EQ(Edit(dlg, kRadius)->text(), "7");
    EXPECT_EQ(Edit(dlg, kMargin)->text(), "3");
    EXPECT_EQ(Edit(dlg, kTop)->text(), "4");
    EXPECT_EQ(Edit(dlg, kBottom)->text(), "6");
    EXPECT_EQ(Edit(dlg, kLeft)->text(), "3");
    EXPECT_EQ(Edit(dlg, kRight)->text(), "5");
    ASSERT_NE(SameCheck(dlg), nullptr);
    EXPECT_TRUE(SameCheck(dlg)->isChecked());
    EXPECT_EQ(dlg.m_btnColor->GetColor(), QColor(10, 20, 30));
    // All six arrow buttons have the range 0 to 255, yet the OK tests show that typed values can
    // go beyond it.
    for (int id : {21038, 21039, 21040, 21041, 21042, 21043}) {
        EXPECT_EQ(Spin(dlg, id)->GetLower(), 0) << id;
        EXPECT_EQ(Spin(dlg, id)->GetUpper(), 255) << id;
    }
    // The first and last arrow buttons are linked as buddies to the radius edit and the right
    // edit.
    EXPECT_EQ(Spin(dlg, 21038)->GetBuddy(), Edit(dlg, kRadius));
    EXPECT_EQ(Spin(dlg, 21043)->GetBuddy(), Edit(dlg, kRight));
}

TEST(CMarginDlgTest, TheCheckSwitchesBetweenTheOneValueAndTheFourSides)
{
    CMarginDlg dlg;
    Open(dlg);
    // Three rounds starting from the checked preset. Each click swaps which group is enabled: the
    // one-margin edit and its arrows, or the four side edits and theirs. The radius, its arrows
    // and the colour button stay enabled throughout.
    for (bool same : {true, false, true}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(Edit(dlg, kMargin)->isEnabled(), same);
        EXPECT_EQ(Spin(dlg, 21039)->isEnabled(), same);
        for (int id : kSideEdits)
            EXPECT_EQ(Edit(dlg, id)->isEnabled(), !same) << id;
        for (int id : kSideSpins)
            EXPECT_EQ(Spin(dlg, id)->isEnabled(), !same) << id;
        EXPECT_TRUE(Edit(dlg, kRadius)->isEnabled());
        EXPECT_TRUE(Spin(dlg, 21038)->isEnabled());
        EXPECT_TRUE(dlg.m_btnColor->isEnabled());
        QTest::mouseClick(SameCheck(dlg), Qt::LeftButton);
    }
}

TEST(CMarginDlgTest, StartsWithTheSidesEditableWhenTheCheckIsClear)
{
    CMarginDlg dlg;
    // When the flag is cleared before showing, the dialog starts with the sides enabled and the
    // one-margin edit disabled.
    dlg.m_bSameMargins = false;
    dlg.show();
    EXPECT_FALSE(SameCheck(dlg)->isChecked());
    EXPECT_FALSE(Edit(dlg, kMargin)->isEnabled());
    EXPECT_TRUE(Edit(dlg, kTop)->isEnabled());
}

TEST(CMarginDlgTest, OkTakesTypedNumbersPastTheArrowsRange)
{
    CMarginDlg dlg;
    Open(dlg);
    // Clearing the check makes the four sides the values that count.
    QTest::mouseClick(SameCheck(dlg), Qt::LeftButton);
    // A radius of 300 is past the arrows' 255 and is still accepted. The leading and trailing
    // spaces in " 5 " and the plus sign in "+12" are accepted by the integer parse.
    Edit(dlg, kRadius)->setText("300");
    Edit(dlg, kTop)->setText(" 5 ");
    Edit(dlg, kLeft)->setText("+12");
    dlg.findChild<QPushButton*>(QString::number(IDOK))->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_nRadius, 300);
    EXPECT_EQ(dlg.m_nTop, 5);
    EXPECT_EQ(dlg.m_nLeft, 12);
    // The one margin and the untouched right side keep their presets, and m_bSameMargins follows
    // the cleared check.
    EXPECT_EQ(dlg.m_nMargin, 3);
    EXPECT_EQ(dlg.m_nRight, 5);
    EXPECT_FALSE(dlg.m_bSameMargins);
}

// Each edit takes 0 up to what a settings file keeps, and such a margin
// survives the file unchanged; beyond it, or negative, the range message
// keeps the dialog open.
TEST(CMarginDlgTest, OkTakesOnlyWhatAFileKeeps)
{
    // Links each edit to the member it fills, and records whether it can only be edited while the
    // check is set.
    struct Field
    {
        const char* name;
        bool same; // the one margin for all sides
        int id;
        int CMarginDlg::*member;
    };
    const Field fields[] = {
        {"radius", true, kRadius, &CMarginDlg::m_nRadius}, {"margin", true, kMargin, &CMarginDlg::m_nMargin},
        {"top", false, kTop, &CMarginDlg::m_nTop},         {"bottom", false, kBottom, &CMarginDlg::m_nBottom},
        {"left", false, kLeft, &CMarginDlg::m_nLeft},      {"right", false, kRight, &CMarginDlg::m_nRight}};
    // 16384 is the upper bound named in the message. One past it, a negative value and a much
    // larger value must all be refused.
    const std::pair<const char*, bool> typed[] = {
        {"0", true}, {"16384", true}, {"-1", false}, {"16385", false}, {"100000", false}};
    for (const Field& f : fields) {
        for (const auto& [text, taken] : typed) {
            SCOPED_TRACE(testing::Message() << f.name << " typed " << text);
            std::vector<QString> messages;
            // The hook answers IDOK so that no real message box blocks the test, and it keeps each
            // message text.
            ScopedMessageBoxHook hook([&](const QString& message, UINT) {
                messages.push_back(message);
                return IDOK;
            });
            CMarginDlg dlg;
            Open(dlg);
            // Side edits are disabled while the check is set, so the check is cleared before
            // typing into them.
            if (!f.same)
                QTest::mouseClick(SameCheck(dlg), Qt::LeftButton);
            Edit(dlg, f.id)->setText(text);
            // accept() runs the same validation as the OK button.
            dlg.accept();
            if (!taken) {
                EXPECT_EQ(messages, std::vector<QString>{"Enter an integer between 0 and 16384."});
                EXPECT_TRUE(dlg.isVisible());
                continue;
            }
            ASSERT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(messages.empty());
            // An accepted value lands unchanged in its member; for example, "16384" must give
            // exactly 16384.
            EXPECT_EQ(dlg.*f.member, QString(text).toInt());
            // As the Home page applies OK, then through the file.
            MarginFilter filter("Margin");
            filter.m_nRadius = dlg.m_nRadius;
            // With the check set, the one margin fills all four sides. Otherwise the CRect takes
            // left, top, right and bottom from the sides.
            filter.m_rectMargins = f.same ? CRect(dlg.m_nMargin, dlg.m_nMargin, dlg.m_nMargin, dlg.m_nMargin)
                                          : CRect(dlg.m_nLeft, dlg.m_nTop, dlg.m_nRight, dlg.m_nBottom);
            MarginFilter loaded("Margin");
            // Stored and loaded into a fresh filter, every byte must be read, and the radius and
            // margins must come back equal, even at 16384.
            ASSERT_EQ(filterfixtures::LoadBytes(loaded, filterfixtures::StoreBytes(filter)), 0);
            EXPECT_EQ(loaded.m_nRadius, filter.m_nRadius);
            EXPECT_EQ(loaded.m_rectMargins, filter.m_rectMargins);
        }
    }
}

TEST(CMarginDlgTest, TextThatIsNoIntegerKeepsTheDialogOpen)
{
    std::vector<QString> messages;
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    CMarginDlg dlg;
    Open(dlg);
    dlg.activateWindow();
    // "1O" ends in a letter, not a digit, so it is not an integer. The dialog shows the plain
    // integer message, keeps focus on that edit and selects its whole text for retyping.
    Edit(dlg, kMargin)->setText("1O");
    dlg.accept();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Enter an integer.");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), Edit(dlg, kMargin));
    EXPECT_EQ(Edit(dlg, kMargin)->selectedText(), "1O");

    // An integer typed on the next try is accepted without another message, and the check state is
    // kept.
    Edit(dlg, kMargin)->setText("25");
    dlg.accept();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nMargin, 25);
    EXPECT_TRUE(dlg.m_bSameMargins);
}

TEST(CMarginDlgTest, CancelLeavesTheFields)
{
    CMarginDlg dlg;
    Open(dlg);
    Edit(dlg, kRadius)->setText("99");
    // Cancel discards the typed 99, so the member keeps its preset 7.
    dlg.findChild<QPushButton*>(QString::number(IDCANCEL))->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.m_nRadius, 7);
}

TEST(CMarginDlgTest, ArrowsStepTheBuddyInsideTheRange)
{
    CMarginDlg dlg;
    Open(dlg);
    QLineEdit* radius = Edit(dlg, kRadius);
    UpDownButton* spin = Spin(dlg, 21038);

    // One step up takes 7 to 8. Two Down keys pressed in the edit step the buddy down to 6.
    spin->StepBy(1);
    EXPECT_EQ(radius->text(), "8");
    QTest::keyClick(radius, Qt::Key_Down);
    QTest::keyClick(radius, Qt::Key_Down);
    EXPECT_EQ(radius->text(), "6");

    // 254 stepped up twice stops at 255. 900 stepped down gives 254, so the step starts from the
    // range's top. 0 stepped down stays at 0.
    radius->setText("254");
    spin->StepBy(1);
    spin->StepBy(1);
    EXPECT_EQ(radius->text(), "255");
    radius->setText("900"); // typed beyond the range: the arrows bring it back into it
    spin->StepBy(-1);
    EXPECT_EQ(radius->text(), "254");
    radius->setText("0");
    spin->StepBy(-1);
    EXPECT_EQ(radius->text(), "0");
    radius->setText("abc"); // no number: the last position is used
    spin->StepBy(1);
    // The last position was 0 from the step before, so one step up gives 1.
    EXPECT_EQ(radius->text(), "1");
}
