#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/LookStyle.h"
#include "common/Pane.h"
#include "common/PaneCaption.h"
#include "common/PaneCaptionButton.h"
#include "framework/FileDialog.h"
#include "res/ResourceIds.h"

namespace {
const unsigned kLooks[] = {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219};
}

TEST(LookStyleTest, EveryLookIsItsOwnStyleAppliedAtOnce)
{
    QWidget bar; // not styled by the sheet: takes the palette
    bar.show();
    std::set<QRgb> windows;
    std::set<QString> sheets;
    for (unsigned id : kLooks) {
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
    LookStyle::Apply(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    LookStyle::Apply(ID_VIEW_APPLOOK_VS_2005);
    for (unsigned unknown : {0u, 211u, 212u, 214u, 220u, 100000u}) {
        EXPECT_EQ(LookStyle::Apply(unknown), ID_VIEW_APPLOOK_OFF_2007_BLACK) << unknown;
        EXPECT_EQ(LookStyle::Office2007Scheme(), ID_VIEW_APPLOOK_OFF_2007_BLACK);
    }
    LookStyle::Apply(ID_VIEW_APPLOOK_OFF_2007_AQUA);
    EXPECT_EQ(LookStyle::Apply(212), ID_VIEW_APPLOOK_OFF_2007_AQUA);
}

TEST(LookStyleTest, TextIsReadableAndTheNamedSchemesShowTheirColour)
{
    for (unsigned id : kLooks) {
        const QPalette pal = LookStyle(id).standardPalette();
        const int window = pal.color(QPalette::Window).lightness();
        EXPECT_GT(std::abs(pal.color(QPalette::WindowText).lightness() - window), 120) << id;
        EXPECT_GT(std::abs(pal.color(QPalette::HighlightedText).lightness() -
                           pal.color(QPalette::Highlight).lightness()),
                  100)
            << id;
    }
    const QColor blue = LookStyle(ID_VIEW_APPLOOK_OFF_2007_BLUE).standardPalette().color(QPalette::Window);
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

namespace {

// Relative luminance and contrast ratio of two colours, as the web content
// accessibility guidelines define them.
double Luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kText = 4.5;
constexpr double kDisabled = 3.0;
constexpr double kGlyph = 3.0;

struct ColourPair
{
    std::string name;
    QColor text;
    QColor background;
    double least;
};

// Every pair of text and background colour that the look draws with.
std::vector<ColourPair> PairsOf(unsigned id)
{
    const QPalette pal = QApplication::palette();
    const QPalette menu = QApplication::palette("QMenu");
    const LookStyle::Colours c = LookStyle::ColoursFor(id);
    auto role = [&](const QPalette& p, QPalette::ColorGroup g, QPalette::ColorRole r) {
        return p.color(g, r);
    };
    const auto A = QPalette::Active;
    const auto D = QPalette::Disabled;
    std::vector<ColourPair> pairs = {
        {"window text", role(pal, A, QPalette::WindowText), role(pal, A, QPalette::Window), kText},
        {"button text", role(pal, A, QPalette::ButtonText), role(pal, A, QPalette::Button), kText},
        {"list entry", role(pal, A, QPalette::Text), role(pal, A, QPalette::Base), kText},
        {"alternate list entry", role(pal, A, QPalette::Text), role(pal, A, QPalette::AlternateBase), kText},
        {"selected entry", role(pal, A, QPalette::HighlightedText), role(pal, A, QPalette::Highlight), kText},
        {"link", role(pal, A, QPalette::Link), role(pal, A, QPalette::Window), kText},
        {"visited link", role(pal, A, QPalette::LinkVisited), role(pal, A, QPalette::Window), kText},
        {"tooltip", role(pal, A, QPalette::ToolTipText), role(pal, A, QPalette::ToolTipBase), kText},
        {"placeholder", role(pal, A, QPalette::PlaceholderText), role(pal, A, QPalette::Base), kDisabled},
        {"disabled window text", role(pal, D, QPalette::WindowText), role(pal, D, QPalette::Window),
         kDisabled},
        {"disabled button text", role(pal, D, QPalette::ButtonText), role(pal, D, QPalette::Button),
         kDisabled},
        {"disabled list entry", role(pal, D, QPalette::Text), role(pal, D, QPalette::Base), kDisabled},
        {"list popup entry", role(menu, A, QPalette::Text), role(menu, A, QPalette::Window), kText},
        {"list popup on base", role(menu, A, QPalette::Text), role(menu, A, QPalette::Base), kText},
        {"list popup selection", role(menu, A, QPalette::HighlightedText), role(menu, A, QPalette::Highlight),
         kText},
        {"menu bar top", c.barText, c.barTop, kText},
        {"menu and status bar bottom", c.barText, c.barBottom, kText},
        {"menu item", c.menuText, c.menuBack, kText},
        {"selected menu item", c.menuSelectText, c.menuSelect, kText},
        {"disabled menu item", c.menuDisabled, c.menuBack, kDisabled},
        {"tab label top", c.tabText, c.tabTop, kText},
        {"tab label bottom", c.tabText, c.tabBottom, kText},
        {"selected tab label", c.tabSelectedText, c.tabSelected, kText},
        {"disabled tab label", c.tabDisabled, c.tabTop, kDisabled},
        {"caption top", c.caption.text, c.caption.top, kText},
        {"caption bottom", c.caption.text, c.caption.bottom, kText},
        {"active caption top", c.caption.activeText, c.caption.activeTop, kText},
        {"active caption bottom", c.caption.activeText, c.caption.activeBottom, kText},
    };
    return pairs;
}

class TestPane : public Pane
{
public:
    void OnUpdate(CView*, LPARAM) override {}
};

// The highest contrast of any pixel of `area` against the pixel at the left
// end of its row (the caption's own colour there).
double GlyphContrast(const QImage& image, const QRect& area)
{
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QColor ground = image.pixelColor(area.left(), y);
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, Contrast(image.pixelColor(x, y), ground));
    }
    return best;
}

} // namespace

TEST(LookStyleTest, EveryLookGivesReadableText)
{
    for (unsigned id : kLooks) {
        LookStyle::Apply(id);
        for (const ColourPair& pair : PairsOf(id)) {
            EXPECT_GE(Contrast(pair.text, pair.background), pair.least)
                << "look " << id << ", " << pair.name << ": " << pair.text.name().toStdString() << " on "
                << pair.background.name().toStdString();
        }
    }
    LookStyle::Apply(ID_VIEW_APPLOOK_WINDOWS_7);
}

TEST(LookStyleTest, CaptionGlyphsStandOutInEveryLook)
{
    QMainWindow frame;
    TestPane pane;
    ASSERT_TRUE(pane.Create("Control Panel", &frame, CRect{0, 0, 150, 100}, true, 32705, 0x56004140));
    frame.addDockWidget(Qt::RightDockWidgetArea, &pane);
    frame.resize(500, 300);
    frame.show();
    QApplication::processEvents();
    PaneCaption* caption = pane.Caption();
    for (unsigned id : kLooks) {
        LookStyle::Apply(id);
        for (bool active : {false, true}) {
            caption->SetActive(active);
            const QImage image = caption->grab().toImage();
            for (QWidget* button : {static_cast<QWidget*>(caption->PinButton()),
                                    static_cast<QWidget*>(caption->FloatButton())}) {
                ASSERT_TRUE(button->isVisible());
                EXPECT_GE(GlyphContrast(image, button->geometry()), kGlyph)
                    << "look " << id << (active ? " active " : " inactive ")
                    << button->objectName().toStdString();
            }
            // The title is drawn in the caption's text colour.
            EXPECT_GE(Contrast(caption->TextColour(), caption->Background()), kText) << id;
        }
    }
    frame.removeDockWidget(&pane);
    LookStyle::Apply(ID_VIEW_APPLOOK_WINDOWS_7);
}

TEST(LookStyleTest, AboutLinkAndFileTypeListReadInEveryLook)
{
    for (unsigned id : kLooks) {
        LookStyle::Apply(id);
        CAboutDlg about;
        about.ensurePolished();
        about.Link()->ensurePolished();
        EXPECT_GE(
            Contrast(about.Link()->palette().color(QPalette::Link), about.palette().color(QPalette::Window)),
            kText)
            << "about link, look " << id;

        // The type list of the Open dialog pops up drawn by its item delegate.
        QFileDialog dialog;
        FileDialogRequest request;
        request.filters = {{"PIC (*.pic)", {"*.pic"}}, {"All Files (*.*)", {"*"}}};
        SetUpFileDialog(dialog, request);
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        types->ensurePolished();
        QAbstractItemView* list = types->view();
        list->ensurePolished();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.palette = list->palette();
        option.rect = QRect(0, 0, 160, 22);
        option.state |= QStyle::State_Enabled;
        option.font = list->font();
        QImage row(option.rect.size(), QImage::Format_ARGB32);
        row.fill(list->palette().color(QPalette::Base));
        {
            QPainter p(&row);
            list->itemDelegate()->paint(&p, option, types->model()->index(0, 0));
        }
        EXPECT_GE(GlyphContrast(row, QRect(1, 0, 158, 22)), kText) << "file types, look " << id;
    }
    LookStyle::Apply(ID_VIEW_APPLOOK_WINDOWS_7);
}

TEST(LookStyleTest, RadioMenuItemsGetABulletNotACheckMark)
{
    for (unsigned id : {ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_WINDOWS_7}) {
        LookStyle style(id);
        auto draw = [&](QStyleOptionMenuItem::CheckType type, bool checked) {
            QStyleOptionMenuItem item;
            item.rect = QRect(0, 0, 14, 14);
            item.palette = style.standardPalette();
            item.state = QStyle::State_Enabled;
            item.checkType = type;
            item.checked = checked;
            QImage image(14, 14, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            style.drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &item, &p);
            p.end();
            return image;
        };
        const QImage bullet = draw(QStyleOptionMenuItem::Exclusive, true);
        const QImage check = draw(QStyleOptionMenuItem::NonExclusive, true);
        // A round dot: inked at its centre, blank in the corners, unlike the check mark.
        EXPECT_LT(qGray(bullet.pixel(7, 7)), 100) << id;
        for (QPoint corner : {QPoint(1, 1), QPoint(12, 1), QPoint(1, 12), QPoint(12, 12)})
            EXPECT_EQ(bullet.pixel(corner), qRgb(255, 255, 255)) << id;
        EXPECT_NE(bullet, check) << id;
        // An unchecked radio item shows nothing.
        QImage blank(14, 14, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(draw(QStyleOptionMenuItem::Exclusive, false), blank) << id;
    }
}
