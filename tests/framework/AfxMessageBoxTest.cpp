/*
 * Checks AfxMessageBox in two ways. While a hook is installed, the hook alone receives the text
 * and type and gives the answer; without a hook, a real modal QMessageBox appears. PressLater
 * queues a zero-delay timer before the blocking call. The timer fires inside the box's own event
 * loop, records the box's title, text and icon, and then presses a button or rejects the box. The
 * parameterised cases map each combination of type flags to the icon shown and the value returned,
 * including the answer when the box is closed without a button.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "framework/AfxMessageBox.h"
#include "framework/CWinAppEx.h"
#include "support/CaseNames.h"

namespace {

// Presses `button` on the message box that is about to run modally.
void PressLater(QMessageBox::StandardButton button, QString* title, QString* text, QMessageBox::Icon* icon)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *title = box->windowTitle();
        *text = box->text();
        *icon = box->icon();
        // NoButton stands for closing the box: reject() gives the same result as Escape or the
        // close button.
        if (button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(button)->click();
    });
}

} // namespace

TEST(AfxMessageBox, HookSeesAndAnswers)
{
    QString seen;
    // seenType starts at a value that no check expects, so the checks show that the hook wrote it.
    UINT seenType = 99;
    {
        ScopedMessageBoxHook hook([&](const QString& text, UINT type) {
            seen = text;
            seenType = type;
            // Every call made while the hook lives is answered IDNO, whatever its type.
            return IDNO;
        });
        EXPECT_EQ(AfxMessageBox("Save changes to Untitled?", MB_YESNOCANCEL), IDNO);
        EXPECT_EQ(seen, "Save changes to Untitled?");
        EXPECT_EQ(seenType, MB_YESNOCANCEL);
        EXPECT_EQ(AfxMessageBox("plain"), IDNO);
        // A call with no type reaches the hook as MB_OK.
        EXPECT_EQ(seenType, MB_OK);
    }
    // The hook is gone with its scope: the next message shows a real box.
    QString title, text;
    QMessageBox::Icon icon;
    PressLater(QMessageBox::Ok, &title, &text, &icon);
    EXPECT_EQ(AfxMessageBox("after"), IDOK);
    EXPECT_EQ(text, "after");
}

TEST(AfxMessageBox, SetHookReturnsThePreviousOne)
{
    auto first = [](const QString&, UINT) { return IDYES; };
    MessageBoxHook before = SetMessageBoxHook(first);
    // No hook is set when this test starts, so the previous hook comes back empty.
    EXPECT_FALSE(before);
    MessageBoxHook replaced = SetMessageBoxHook({});
    ASSERT_TRUE(replaced);
    // Clearing with an empty function hands back the lambda that was set first, which still
    // answers IDYES.
    EXPECT_EQ(replaced("x", MB_OK), IDYES);
}

struct BoxCase
{
    const char* name;
    UINT type;
    QMessageBox::StandardButton press;
    int answer;
    QMessageBox::Icon icon;
};

class AfxMessageBoxShown : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(AfxMessageBoxShown, ButtonsIconsAndAnswers)
{
    const BoxCase c = GetParam();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    PressLater(c.press, &title, &text, &icon);
    EXPECT_EQ(AfxMessageBox("Failed to open document.", c.type), c.answer);
    EXPECT_EQ(title, "DRAVIK Photo");
    EXPECT_EQ(text, "Failed to open document.");
    EXPECT_EQ(icon, c.icon);
}

// Once a CWinAppEx is given a name, the box title follows that name instead of the default title
// checked in the parameterised cases.
TEST(AfxMessageBoxTitle, IsTheApplicationsName)
{
    CWinAppEx app;
    app.SetAppName("Sample Name");
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    PressLater(QMessageBox::Ok, &title, &text, &icon);
    EXPECT_EQ(AfxMessageBox("text"), IDOK);
    EXPECT_EQ(title, "Sample Name");
}

// Plain MB_OK shows a warning icon and the yes/no types a question icon, unless an icon flag
// chooses another. Closing an OK box still gives IDOK, and closing a yes/no/cancel box gives
// IDCANCEL.
INSTANTIATE_TEST_SUITE_P(
    Types, AfxMessageBoxShown,
    ::testing::Values(
        BoxCase{"Ok", MB_OK, QMessageBox::Ok, IDOK, QMessageBox::Warning},
        BoxCase{"OkInformation", MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK, QMessageBox::Information},
        BoxCase{"OkStopClosed", MB_OK | MB_ICONSTOP, QMessageBox::NoButton, IDOK, QMessageBox::Critical},
        BoxCase{"OkCancelCancel", MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL, QMessageBox::Warning},
        BoxCase{"YesNoNo", MB_YESNO, QMessageBox::No, IDNO, QMessageBox::Question},
        BoxCase{"YesNoCancelYes", MB_YESNOCANCEL, QMessageBox::Yes, IDYES, QMessageBox::Question},
        BoxCase{"YesNoCancelClosed", MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL, QMessageBox::Question},
        BoxCase{"YesNoExclamationYes", MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Yes, IDYES,
                QMessageBox::Warning}),
    support::ByCaseName{});
