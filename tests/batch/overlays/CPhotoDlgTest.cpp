/*
 * Exercises the photo overlay's opacity dialog on its own and through PhotoObject::EditProperties.
 * Helpers find the opacity edit and slider by child object names made from their control ids, type
 * text one key at a time, and run steps on a modal dialog once its event loop is running. The
 * dialog is tied to a PhotoObject through m_pObject and its start value through m_nOpacity. Typing
 * or moving the slider changes the overlay while the dialog is open. OK keeps that value, while
 * the Cancel button or the close box puts the old one back.
 */
#include "batch/overlays/CPhotoDlg.h"

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "batch/overlays/PhotoObject.h"
#include "framework/AfxMessageBox.h"

namespace {

// Counts the paint events of a widget that cover a given point.
class PaintCounter : public QObject
{
public:
    // The filter is installed on the watched widget here, so only paints that arrive after
    // construction are counted.
    PaintCounter(QWidget* w, QPoint at) : m_at(at) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && static_cast<QPaintEvent*>(e)->region().contains(m_at))
            ++count;
        // Returning false lets every event, paints included, still reach the widget.
        return false;
    }

private:
    QPoint m_at;
};

QLineEdit* Edit(QWidget* dlg)
{
    // Controls carry their numeric id as a decimal object name, so the lookup uses that string.
    return dlg->findChild<QLineEdit*>(QString::number(IDC_EDIT_OPACITY));
}

QSlider* Slider(QWidget* dlg)
{
    return dlg->findChild<QSlider*>(QString::number(IDC_SLIDER_OPACITY));
}

void Type(QLineEdit* edit, const QString& text)
{
    // Selecting all first makes the typed text replace what is there. keyClicks then sends one key
    // at a time, so each prefix ("2", "25", "255") passes through the dialog's change handling.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Runs `steps` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> steps)
{
    // A zero timeout fires only once an event loop runs, which is inside the modal dialog's own
    // loop. The steps therefore act on the open dialog before EditProperties returns.
    QTimer::singleShot(0, [steps] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

} // namespace

TEST(CPhotoDlgTest, ShowsTheOpacityInItsControls)
{
    PhotoObject photo;
    CPhotoDlg dlg;
    dlg.m_pObject = &photo;
    dlg.m_nOpacity = 180;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Photo Settings");
    ASSERT_NE(dlg.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), "Opacity (64 - 255)");
    ASSERT_NE(Slider(&dlg), nullptr);
    EXPECT_EQ(Slider(&dlg)->minimum(), 64);
    EXPECT_EQ(Slider(&dlg)->maximum(), 255);
    EXPECT_EQ(Slider(&dlg)->value(), 180);
    EXPECT_EQ(Edit(&dlg)->text(), "180");
    // The buttons named "1" and "2" are the OK and Cancel buttons, as their texts here show.
    EXPECT_EQ(dlg.findChild<QPushButton*>("1")->text(), "OK");
    EXPECT_EQ(dlg.findChild<QPushButton*>("2")->text(), "Cancel");
    // Showing the dialog changes nothing on the overlay.
    EXPECT_EQ(photo.m_nOpacity, 255);
}

TEST(CPhotoDlgTest, TypedOpacityInRangeTakesEffectAtOnce)
{
    QWidget preview;
    preview.resize(300, 200);
    preview.show();
    PhotoObject photo;
    photo.m_rect = CRect(40, 40, 80, 80);
    CPhotoDlg dlg(&preview);
    dlg.m_pObject = &photo;
    dlg.m_nOpacity = 255;
    dlg.show();
    // Pending paints from showing are handled before the counter exists, so any paint counted
    // later comes from the typing.
    QApplication::processEvents();
    PaintCounter paints(&preview, QPoint(60, 60));

    struct Case
    {
        const char* typed;
        int expected;      // opacity afterwards
        const char* shown; // the edit's text afterwards
    } cases[] = {{"200", 200, "200"}, {"50", 200, "50"},   {"300", 200, "300"}, {"abc", 200, "abc"},
                 {"64", 64, "64"},    {"255", 255, "255"}, {"99x", 99, "99"}};
    // Each prefix that falls outside 64 to 255 leaves the opacity alone: "50" and "300" keep 200,
    // while "6" is refused but "64" is taken. "99x" takes 99, and its x never shows in the edit,
    // whereas "abc" stays shown.
    for (const Case& c : cases) {
        Type(Edit(&dlg), c.typed);
        EXPECT_EQ(photo.m_nOpacity, c.expected) << c.typed;
        EXPECT_EQ(Slider(&dlg)->value(), c.expected) << c.typed;
        EXPECT_EQ(dlg.m_nOpacity, c.expected) << c.typed;
        EXPECT_EQ(Edit(&dlg)->text(), c.shown) << c.typed;
    }
    QApplication::processEvents();
    // (60, 60) is the centre of the overlay's rectangle (40, 40, 80, 80), so at least one repaint
    // must cover it.
    EXPECT_GT(paints.count, 0);
}

TEST(CPhotoDlgTest, TrackbarMovesTheEditAndTheOverlay)
{
    PhotoObject photo;
    CPhotoDlg dlg;
    dlg.m_pObject = &photo;
    dlg.show();
    Slider(&dlg)->setFocus();
    // Home moves the slider to its minimum of 64, and one Right step then gives 65.
    QTest::keyClick(Slider(&dlg), Qt::Key_Home);
    EXPECT_EQ(Edit(&dlg)->text(), "64");
    EXPECT_EQ(photo.m_nOpacity, 64);
    QTest::keyClick(Slider(&dlg), Qt::Key_Right);
    EXPECT_EQ(Edit(&dlg)->text(), "65");
    EXPECT_EQ(photo.m_nOpacity, 65);
    EXPECT_EQ(dlg.m_nOpacity, 65);
}

TEST(CPhotoDlgTest, OkRefusesAValueOutsideTheRange)
{
    std::vector<QString> messages;
    ScopedMessageBoxHook hook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    PhotoObject photo;
    CPhotoDlg dlg;
    dlg.m_pObject = &photo;
    dlg.show();
    QPushButton* ok = dlg.findChild<QPushButton*>("1");
    // "300" is a number outside the range and "abc" is not a number, so each gives its own message
    // and the dialog stays open.
    for (const char* typed : {"300", "abc"}) {
        Type(Edit(&dlg), typed);
        ok->click();
        EXPECT_TRUE(dlg.isVisible()) << typed;
    }
    EXPECT_EQ(messages, (std::vector<QString>{"Enter an integer between 64 and 255.", "Enter an integer."}));
    Type(Edit(&dlg), "100");
    ok->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(CPhotoDlgTest, EditPropertiesKeepsOnOkAndRestoresOnCancel)
{
    QWidget preview;
    PhotoObject photo;
    photo.m_nOpacity = 150;

    WhenModal([](QWidget* dlg) {
        Type(Edit(dlg), "90");
        dlg->findChild<QPushButton*>("2")->click();
    });
    // The first run ends with Cancel, so 150 remains.
    photo.EditProperties(&preview);
    EXPECT_EQ(photo.m_nOpacity, 150);

    WhenModal([&](QWidget* dlg) {
        EXPECT_EQ(Edit(dlg)->text(), "150");
        Type(Edit(dlg), "90");
        EXPECT_EQ(photo.m_nOpacity, 90); // live while the dialog is open
        dlg->close();                    // the close box acts as Cancel
    });
    photo.EditProperties(&preview);
    EXPECT_EQ(photo.m_nOpacity, 150);

    WhenModal([](QWidget* dlg) {
        Type(Edit(dlg), "90");
        dlg->findChild<QPushButton*>("1")->click();
    });
    photo.EditProperties(&preview);
    EXPECT_EQ(photo.m_nOpacity, 90);
}
