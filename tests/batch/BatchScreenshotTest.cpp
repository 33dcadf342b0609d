/*
 * Builds the batch mode window on one document: a view in the centre, a batch list docked at the
 * top and a control panel docked on the right. It waits until the frames are loaded, turns on
 * filters and a photo and a text overlay for a generated photo, and waits for the preview. It then
 * selects the text with a click and captures the window, the object context menu, the Home page
 * with its frame list open, and each of the three tabbed pages. Besides saving pictures, it
 * asserts that the window grab is not one flat colour and that each tab brings its page forward.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "batch/BBatchListPane.h"
#include "batch/BControlPane.h"
#include "batch/BatchHint.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/ControlView.h"
#include "batch/HomePage.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "batch/support/BatchUiFixtures.h"
#include "common/BoldTabBar.h"
#include "common/PaneHint.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using namespace batchui;

namespace {

// Samples every third pixel in each direction against the top-left pixel and returns true at the
// first difference; a grab of one flat colour gives false.
bool ShowsMoreThanOneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

// The batch mode as the user sees it; the pictures are written only when
// DRAVIK_SCREENSHOT_DIR is set.
TEST(BatchScreenshots, PreviewPagesAndObjectMenu)
{
    const QString data = support::SampleDataDir();
    ASSERT_FALSE(data.isEmpty());
    const QString previous = QDir::currentPath();
    // The frame definition below is given as the relative path "frame/oak.psi", so the sample data
    // directory must be current; the previous directory is restored at the end.
    ASSERT_TRUE(QDir::setCurrent(data));
    QTemporaryDir dir;
    const QString photo = dir.filePath("landscape.png");
    support::PhotoLike(640, 420).write(photo.toStdString());
    // The logo is written as its own picture file so the photo overlay can load it by path.
    const QString logo = WritePhoto(dir.path(), "logo.png", 160, 110);

    CTolvaneDoc doc;
    doc.OnNewDocument();
    QMainWindow window;
    window.resize(1100, 720);
    auto* view = new CTolvaneView(&window);
    // The view needs the document before it becomes the central widget and is shown.
    view->SetDocument(&doc);
    window.setCentralWidget(view);
    auto* list = new BBatchListPane(&window);
    list->m_pDocument = &doc;
    ASSERT_TRUE(list->Create("Batch List", &window, CRect(0, 0, 100, 100), true, 22701, 0x56002040));
    window.addDockWidget(Qt::TopDockWidgetArea, list);
    auto* controls = new BControlPane(&window);
    controls->m_pDocument = &doc;
    ASSERT_TRUE(controls->Create("Control Panel", &window, CRect(0, 0, 150, 100), true, 22705, 0x56004140));
    window.addDockWidget(Qt::RightDockWidgetArea, controls);
    // The dock sizes fix the proportions of the grabbed pictures.
    window.resizeDocks({controls}, {250}, Qt::Horizontal);
    window.resizeDocks({list}, {80}, Qt::Vertical);
    // FakeFrame is given the list pane; UpdateBatchPanes below sends PANE_HINT_ADD_CURRENT through
    // it.
    FakeFrame frame;
    frame.list = list;
    ControlView* form = controls->GetControlView();
    HomePage* home = form->GetHomePage();
    // The spy is created before OnInitialUpdate so a FramesLoaded signal sent during the initial
    // update is not missed; the wait allows up to 20 seconds.
    QSignalSpy loaded(home, &HomePage::FramesLoaded);
    form->OnInitialUpdate();
    window.show();
    ASSERT_TRUE(support::WaitForExposed(&window));
    ASSERT_TRUE(loaded.wait(20000));

    // A filtered photo: sepia, a frame, rounded margins.
    doc.FindFilter("Sepia")->m_bEnabled = true;
    auto& frameFilter = dynamic_cast<FrameFilter&>(*doc.FindFilter("Frame"));
    ASSERT_TRUE(frameFilter.ParseFrameDefinition("frame/oak.psi"));
    frameFilter.m_bEnabled = true;
    auto& margin = dynamic_cast<MarginFilter&>(*doc.FindFilter("Margin"));
    margin.m_bEnabled = true;
    margin.m_nRadius = 20;
    // Index 0 is taken as a photo overlay and index 4 as a text overlay, which is where the
    // document's construction places them.
    auto& picture = dynamic_cast<PhotoObject&>(*doc.m_objects[0]);
    ASSERT_TRUE(picture.LoadImage(logo.toStdString()));
    picture.m_nOpacity = 200;
    picture.m_ptAnchor = CPoint(420, 260);
    picture.m_bEnabled = true;
    auto& text = dynamic_cast<TextObject&>(*doc.m_objects[4]);
    text.m_strText = "Summer 2026";
    text.m_bShadow = true;
    text.m_nBlur = 2;
    text.m_color = 0x30C0FF;
    text.m_ptAnchor = CPoint(60, 60);
    text.m_bEnabled = true;
    // Update is called after the text settings are changed so the overlay is rebuilt with them.
    text.Update();
    // The loaded hint makes the views read the new settings, the current photo is then added to
    // the batch panes, and the refresh hint asks for the preview that WaitForPreview waits for.
    doc.UpdateAllViews(nullptr, BATCH_HINT_DOCUMENT_LOADED);
    doc.m_strCurrent = photo;
    frame.UpdateBatchPanes(PANE_HINT_ADD_CURRENT);
    doc.UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
    ASSERT_TRUE(WaitForPreview(*view));

    // Select the text as a click does.
    const QPoint onText = view->PictureOrigin().toQPoint() + QPoint(70, 75);
    Drag(*view, onText, onText);
    ASSERT_EQ(view->GetSelected(), &text);
    window.grab(); // the picture overlay's first paint asks for its copy
    // The screenshot is taken only after decoding ends, so the logo is in the picture.
    ASSERT_TRUE(support::WaitFor([&] { return !picture.IsDecodingCopy(); }));
    QApplication::processEvents();
    const QImage mode = window.grab().toImage();
    EXPECT_TRUE(ShowsMoreThanOneColour(mode));
    support::SaveScreenshot(mode, "batch-mode");

    // The object menu of the selection.
    QTest::mouseClick(view, Qt::RightButton, {}, onText);
    QMenu* menu = nullptr;
    // Keeps the last visible QMenu among the view's children, which is the context menu opened by
    // the right click.
    for (QMenu* m : view->findChildren<QMenu*>())
        menu = m->isVisible() ? m : menu;
    ASSERT_NE(menu, nullptr);
    support::SaveScreenshot(*menu, "batch-object-menu");
    menu->close();

    // The three pages; the Home page with its frame list open.
    QComboBox* frames = home->FrameCombo();
    frames->showPopup();
    QApplication::processEvents();
    QWidget* popup = frames->view()->window();
    // The popup's model must have as many rows as the combo has entries, so the open list shows
    // every frame.
    EXPECT_EQ(frames->view()->model()->rowCount(), frames->count());
    support::SaveScreenshot(*form, "batch-home");
    support::SaveScreenshot(*popup, "batch-home-frame-list");
    frames->hidePopup();
    const char* names[] = {"batch-home-page", "batch-filter-page", "batch-object-page"};
    // Selecting tab i must bring page i of the stacked widget forward before that page is
    // captured.
    for (int i = 0; i < 3; ++i) {
        form->GetTabs()->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(form->GetPages()->currentIndex(), i);
        support::SaveScreenshot(*form, names[i]);
    }
    // The view is detached from the document before the window and its children are destroyed.
    view->SetDocument(nullptr);
    QDir::setCurrent(previous);
}
