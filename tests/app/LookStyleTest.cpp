/*
 * Checks LookStyle for each look id. Apply makes the id current and sets the application palette
 * and style sheet to those of a LookStyle built for that id, reaching widgets already shown. No
 * two looks share a window colour or a sheet. Unknown ids fall back to the last Office 2007 scheme
 * chosen. Each palette meets lightness-contrast bounds, and the named Office schemes show their
 * hue.
 */
#include <cstdlib>
#include <set>

#include <QApplication>
#include <QWidget>
#include <QPalette>

#include <gtest/gtest.h>

#include "app/LookStyle.h"
#include "res/ResourceIds.h"

namespace {
const unsigned kLooks[] = {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219};
}

TEST(LookStyleTest, EveryLookIsItsOwnStyleAppliedAtOnce)
{
    // The widget is shown before the loop, so each Apply has to reach a widget that already
    // exists.
    QWidget bar; // not styled by the sheet: takes the palette
    bar.show();
    std::set<QRgb> windows;
    std::set<QString> sheets;
    for (unsigned id : kLooks) {
        // For a known id, Apply returns that same id.
        EXPECT_EQ(LookStyle::Apply(id), id);
        EXPECT_EQ(LookStyle::Current(), id);
        LookStyle reference(id);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  reference.standardPalette().color(QPalette::Window))
            << id;
        // A widget that exists already takes the new look too.
        EXPECT_EQ(bar.palette().color(QPalette::Window), reference.standardPalette().color(QPalette::Window))
            << id;
        EXPECT_EQ(qApp->styleSheet(), reference.StyleSheet()) << id;
        windows.insert(reference.standardPalette().color(QPalette::Window).rgb());
        sheets.insert(reference.StyleSheet());
    }
    // The sets keep only distinct values, so a size equal to the number of ids means each look's
    // window colour and sheet are its own.
    EXPECT_EQ(windows.size(), std::size(kLooks));
    EXPECT_EQ(sheets.size(), std::size(kLooks));
}

TEST(LookStyleTest, BaseStyles)
{
    EXPECT_EQ(LookStyle(ID_VIEW_APPLOOK_WIN_2000).baseStyle()->name().toLower(), "windows");
    EXPECT_EQ(LookStyle(ID_VIEW_APPLOOK_WINDOWS_7).baseStyle()->name().toLower(), "fusion");
}

TEST(LookStyleTest, UnknownIdIsOffice2007InTheSchemeChosenLast)
{
    // Applying VS_2005 after Black leaves Office2007Scheme at Black, so each unknown id in the
    // loop maps to Black, not to the look applied last.
    LookStyle::Apply(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    LookStyle::Apply(ID_VIEW_APPLOOK_VS_2005);
    for (unsigned unknown : {0u, 211u, 212u, 214u, 220u, 100000u}) {
        EXPECT_EQ(LookStyle::Apply(unknown), ID_VIEW_APPLOOK_OFF_2007_BLACK) << unknown;
        EXPECT_EQ(LookStyle::Office2007Scheme(), ID_VIEW_APPLOOK_OFF_2007_BLACK);
    }
    // Choosing Aqua moves the fallback: the unknown 212 now gives Aqua.
    LookStyle::Apply(ID_VIEW_APPLOOK_OFF_2007_AQUA);
    EXPECT_EQ(LookStyle::Apply(212), ID_VIEW_APPLOOK_OFF_2007_AQUA);
}

TEST(LookStyleTest, TextIsReadableAndTheNamedSchemesShowTheirColour)
{
    for (unsigned id : kLooks) {
        const QPalette pal = LookStyle(id).standardPalette();
        const int window = pal.color(QPalette::Window).lightness();
        // Lightness runs from 0 to 255. Text at 10 on a window at 240 differs by 230 and passes,
        // while a difference of 120 or less fails.
        EXPECT_GT(std::abs(pal.color(QPalette::WindowText).lightness() - window), 120) << id;
        EXPECT_GT(std::abs(pal.color(QPalette::HighlightedText).lightness() -
                           pal.color(QPalette::Highlight).lightness()),
                  100)
            << id;
    }
    const QColor blue = LookStyle(ID_VIEW_APPLOOK_OFF_2007_BLUE).standardPalette().color(QPalette::Window);
    // Blue must beat red by more than 40: for example, red 180 needs blue of 221 or more.
    EXPECT_GT(blue.blue(), blue.red() + 40);
    const QColor black = LookStyle(ID_VIEW_APPLOOK_OFF_2007_BLACK).standardPalette().color(QPalette::Window);
    EXPECT_LT(black.lightness(), 110);
    const QColor silver =
        LookStyle(ID_VIEW_APPLOOK_OFF_2007_SILVER).standardPalette().color(QPalette::Window);
    EXPECT_LT(silver.hslSaturation(), 60);
    EXPECT_GT(silver.lightness(), 170);
    const QColor aqua = LookStyle(ID_VIEW_APPLOOK_OFF_2007_AQUA).standardPalette().color(QPalette::Window);
    EXPECT_GT(aqua.green(), aqua.red());
    EXPECT_GT(aqua.blue(), aqua.red());
    EXPECT_GE(aqua.hslHue(), 170);
    EXPECT_LE(aqua.hslHue(), 210);
}
