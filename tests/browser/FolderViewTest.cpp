#include "browser/FolderView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <memory>

#include <QApplication>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include "batch/BatchHint.h"
#include "batch/CTolvaneDoc.h"
#include "browser/BFolderView.h"
#include "browser/BPictureSelectionPane.h"
#include "browser/BThumbnailView.h"
#include "browser/FolderIconProvider.h"
#include "browser/BrowserSplitter.h"
#include "browser/PictureSelectionPane.h"
#include "browser/ThumbnailView.h"
#include "collage/CZarnovaDoc.h"
#include "collage/CollageHint.h"
#include "framework/WindowId.h"
#include "browser/support/BrowserFixtures.h"

#include <gtest/gtest.h>

using namespace browser_fixtures;

namespace {

// The folders the model's gatherer thread has finished listing.
class LoadedFolders
{
public:
    explicit LoadedFolders(QFileSystemModel* model)
    {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &m_context,
                         [this](const QString& path) { m_paths << QDir::cleanPath(path); });
    }
    bool Has(const QString& path) const { return m_paths.contains(QDir::cleanPath(path)); }

private:
    QObject m_context;
    QStringList m_paths;
};

// Both modes' trees, each with a recording view on its own document.
class FolderViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("one/inner"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("two"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(".hidden"));
        WriteBytes(m_dir.path(), "file.jpg", "x");
        for (auto [view, doc, recorder] : {std::tuple<FolderView*, CDocument*, RecordingView*>{
                                               &m_collage, &m_collageDoc, &m_collageRecorder},
                                           {&m_batch, &m_batchDoc, &m_batchRecorder}}) {
            view->SetDocument(doc);
            recorder->SetDocument(doc);
            ASSERT_EQ(0, view->OnCreate());
            view->resize(300, 400);
        }
    }
    QString Sub(const char* name) const { return m_dir.path() + '/' + name; }

    QTemporaryDir m_dir;
    CZarnovaDoc m_collageDoc;
    CTolvaneDoc m_batchDoc;
    FolderView m_collage;
    BFolderView m_batch;
    RecordingView m_collageRecorder;
    RecordingView m_batchRecorder;
};

TEST_F(FolderViewTest, OneHintPerSelectionToTheOwnDocumentOnly)
{
    SelectFolder(m_collage, Sub("one"));
    ASSERT_EQ(1u, m_collageRecorder.calls.size());
    EXPECT_EQ(&m_collage, m_collageRecorder.calls[0].sender);
    EXPECT_EQ(COLLAGE_HINT_FOLDER_SELECTED, m_collageRecorder.calls[0].hint);
    EXPECT_EQ(Sub("one"), m_collage.GetFolderPath());
    EXPECT_TRUE(m_batchRecorder.calls.empty());

    SelectFolder(m_collage, Sub("one")); // already selected
    EXPECT_EQ(1u, m_collageRecorder.calls.size());
    SelectFolder(m_collage, Sub("two"));
    EXPECT_EQ(2u, m_collageRecorder.calls.size());

    SelectFolder(m_batch, Sub("two"));
    ASSERT_EQ(1u, m_batchRecorder.calls.size());
    EXPECT_EQ(&m_batch, m_batchRecorder.calls[0].sender);
    EXPECT_EQ(BATCH_HINT_FOLDER_SELECTED, m_batchRecorder.calls[0].hint);
    EXPECT_EQ(2u, m_collageRecorder.calls.size());
}

TEST_F(FolderViewTest, ExpandFocusAndCurrentIndexSendNothing)
{
    QTreeView* tree = m_collage.GetTree();
    QFileSystemModel* model = m_collage.GetModel();
    m_collage.show();
    ASSERT_TRUE(support::WaitForExposed(&m_collage));
    tree->setFocus();
    const QModelIndex one = model->index(Sub("one"));
    tree->expand(one);
    // The model's gatherer thread lists the expanded folder; what its rows
    // cause has arrived once its one row ("inner") is in and the events the
    // listing posted are delivered.
    ASSERT_TRUE(WaitFor([&] {
        model->fetchMore(one);
        return model->rowCount(one) == 1;
    }));
    tree->collapse(one);
    tree->selectionModel()->setCurrentIndex(model->index(Sub("two")), QItemSelectionModel::NoUpdate);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_collageRecorder.calls.empty());
    EXPECT_TRUE(m_collage.GetFolderPath().isEmpty());
}

TEST_F(FolderViewTest, TreeOfFoldersOnlyWithoutHiddenOnesNameColumnOnly)
{
    QFileSystemModel* model = m_collage.GetModel();
    LoadedFolders loaded(model);
    // Every row of the folder is in once the gatherer has loaded it.
    ASSERT_TRUE(WaitFor([&] {
        model->fetchMore(model->index(m_dir.path()));
        return loaded.Has(m_dir.path());
    }));
    QCoreApplication::processEvents();
    // "one" and "two": neither the hidden folder nor the file.
    EXPECT_EQ(2, model->rowCount(model->index(m_dir.path())));
    EXPECT_FALSE(model->filter().testFlag(QDir::Hidden));
    EXPECT_FALSE(model->filter().testFlag(QDir::Files));
    QTreeView* tree = m_collage.GetTree();
    EXPECT_TRUE(tree->isHeaderHidden());
    for (int column = 1; column < model->columnCount(); ++column)
        EXPECT_TRUE(tree->isColumnHidden(column)) << column;
    EXPECT_EQ(Qt::PreventContextMenu, tree->contextMenuPolicy());
    EXPECT_EQ(32702u, GetWindowId(tree));
    EXPECT_EQ(22702u, GetWindowId(m_batch.GetTree()));
    // Home is expanded, nothing selected.
    EXPECT_TRUE(tree->isExpanded(model->index(QDir::homePath()).parent()));
    EXPECT_FALSE(tree->selectionModel()->hasSelection());
    EXPECT_EQ("/", model->filePath(model->index(0, 0, QModelIndex())));
}

// The model asks for the icon and type of every entry of a watched folder on
// the user-interface thread each time the folder changes. A file's answer
// must not come from its contents (read through the MIME database);
// folders look as Qt draws them.
TEST_F(FolderViewTest, FilesGetNoTypeFromTheirContentsFoldersKeepQtsIcon)
{
    const QAbstractFileIconProvider* icons = m_collage.GetModel()->iconProvider();
    ASSERT_NE(icons, nullptr);
    WriteBytes(m_dir.path(), "picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    WriteBytes(m_dir.path(), "notes", "plain words");
    const auto type = [&](const QAbstractFileIconProvider* provider, const char* name) {
        return provider->type(QFileInfo(Sub(name))).toStdString();
    };
    EXPECT_EQ(type(icons, "picture"), type(icons, "notes"));
    EXPECT_EQ(type(icons, "picture"), type(icons, "file.jpg"));

    const QFileIconProvider qt;
    for (const char* name : {"one", "two", "one/inner"}) {
        const QFileInfo folder(Sub(name));
        EXPECT_EQ(type(icons, name), type(&qt, name));
        const QImage drawn = icons->icon(folder).pixmap(16).toImage();
        EXPECT_FALSE(drawn.isNull()) << name;
        EXPECT_EQ(drawn, qt.icon(folder).pixmap(16).toImage()) << name;
    }
    EXPECT_EQ(type(m_batch.GetModel()->iconProvider(), "picture"), type(icons, "notes"));
}

// Making the trees' icons reads picture files (and, the first time in the
// process, loads every picture-format plug-in): a provider and the icons it
// hands out make nothing until an icon is drawn, which then looks as Qt's.
TEST(FolderIcons, BuiltOnlyWhenDrawnAndThenAsQtDrawsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    const QFileInfo folder(dir.filePath("folder"));
    const QFileInfo root(QDir::rootPath());
    const int before = FolderIconProvider::IconsBuilt();
    const FolderIconProvider icons;
    const QIcon folderIcon = icons.icon(folder);
    const QIcon rootIcon = icons.icon(root);
    EXPECT_FALSE(folderIcon.isNull());
    EXPECT_EQ(folderIcon.actualSize(QSize(16, 16)), QSize(16, 16));
    EXPECT_EQ(icons.type(folder), QFileIconProvider().type(folder));
    EXPECT_EQ(icons.type(root), QFileIconProvider().type(root));
    EXPECT_EQ(FolderIconProvider::IconsBuilt(), before);

    const QFileIconProvider qt;
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        EXPECT_EQ(folderIcon.pixmap(QSize(16, 16), QIcon::Normal, state).toImage(),
                  qt.icon(folder).pixmap(QSize(16, 16), QIcon::Normal, state).toImage());
        EXPECT_EQ(icons.icon(folder).pixmap(QSize(32, 32), QIcon::Selected, state).toImage(),
                  qt.icon(folder).pixmap(QSize(32, 32), QIcon::Selected, state).toImage());
    }
    EXPECT_EQ(FolderIconProvider::IconsBuilt(), before + 1); // one icon for every folder, built once
    EXPECT_EQ(rootIcon.pixmap(16).toImage(), qt.icon(root).pixmap(16).toImage());
    EXPECT_EQ(FolderIconProvider::IconsBuilt(), before + 2);
}

TEST_F(FolderViewTest, InitialUpdateKeepsTheSelection)
{
    SelectFolder(m_collage, Sub("two"));
    m_collage.OnInitialUpdate();
    EXPECT_EQ(Sub("two"), m_collage.GetFolderPath());
    EXPECT_EQ(1u, m_collageRecorder.calls.size());
}

// --- The start-up scroll to home -------------------------------------------------

// A home folder with forty folders above it and below it, so that showing home at the top
// means scrolling; HOME points there while the test runs.
class FolderViewHomeTest : public ::testing::Test
{
protected:
    // Where the folders go: the system's temporary folder, whose other entries come and go.
    virtual QString Parent() const { return QDir::tempPath(); }
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>(Parent() + "/folder-view-XXXXXX");
        ASSERT_TRUE(m_dir->isValid());
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(QDir(Dir()).mkpath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
            ASSERT_TRUE(QDir(Dir()).mkpath(QStringLiteral("home/h%1").arg(i, 2, 10, QLatin1Char('0'))));
        }
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", Home().toLocal8Bit());
        ASSERT_EQ(QDir::homePath(), Home());
    }
    void TearDown() override { qputenv("HOME", m_oldHome); }
    QString Dir() const { return m_dir->path(); }
    QString Home() const { return Dir() + "/home"; }
    static QString TopRow(const FolderView& view)
    {
        return view.GetModel()->filePath(view.GetTree()->indexAt(QPoint(4, 4)));
    }
    // Home and the folder above it are in the model.
    bool Loaded(const FolderView& view) const
    {
        QFileSystemModel* model = view.GetModel();
        return model->rowCount(model->index(Dir())) == 41 && model->rowCount(model->index(Home())) == 40;
    }
    static void Wheel(QWidget* viewport, int delta)
    {
        const QPointF at(20, 20);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldHome;
};

// The test's working folder, where nothing else comes and goes above home: the view can be
// checked to show home at the top when the start-up scroll ends.
class FolderViewQuietHomeTest : public FolderViewHomeTest
{
protected:
    QString Parent() const override { return QDir::currentPath(); }
};

TEST_F(FolderViewQuietHomeTest, HomeIsScrolledToOnceAndLaterFoldersMoveNothing)
{
    FolderView view;
    ASSERT_EQ(0, view.OnCreate());
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(WaitFor([&] { return TopRow(view) == Home() && !view.IsScrollingToHome(); }))
        << TopRow(view).toStdString() << " scrolling " << view.IsScrollingToHome();
    QScrollBar* bar = view.GetTree()->verticalScrollBar();

    // Without the user: a folder appearing above home scrolls nothing.
    const int shown = bar->value();
    ASSERT_TRUE(QDir(Dir()).mkdir("b-new"));
    ASSERT_TRUE(WaitFor([&] { return view.GetModel()->index(Dir() + "/b-new").isValid(); }));
    ASSERT_TRUE(WaitFor([&] { return view.GetModel()->rowCount(view.GetModel()->index(Dir())) == 42; }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), shown);

    // After the user's wheel: neither a new folder nor a finished load moves it back.
    Wheel(view.GetTree()->viewport(), 120);
    const int scrolled = bar->value();
    ASSERT_LT(scrolled, shown);
    ASSERT_TRUE(QDir(Dir()).mkdir("b-newer"));
    ASSERT_TRUE(WaitFor([&] { return view.GetModel()->rowCount(view.GetModel()->index(Dir())) == 43; }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
}

// A wheel, a key or a click before the folders have loaded ends the scroll to home there.
TEST_F(FolderViewHomeTest, TheUsersFirstActionEndsTheStartUpScroll)
{
    for (const char* action : {"wheel", "key", "click"}) {
        SCOPED_TRACE(action);
        FolderView view;
        ASSERT_EQ(0, view.OnCreate());
        view.resize(300, 300);
        view.show();
        QTreeView* tree = view.GetTree();
        if (QByteArray(action) == "wheel")
            Wheel(tree->viewport(), -120);
        else if (QByteArray(action) == "key")
            QTest::keyClick(tree, Qt::Key_Down);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(150, 290));
        EXPECT_FALSE(view.IsScrollingToHome());
        ASSERT_TRUE(WaitFor([&] { return Loaded(view); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_NE(TopRow(view), Home());
    }
}

// --- Panes ---------------------------------------------------------------------

TEST(PictureSelectionPanes, SplitterFillsThePaneWithTreeOverThumbnails)
{
    CZarnovaDoc collageDoc;
    CTolvaneDoc batchDoc;
    PictureSelectionPane collage;
    collage.m_pDocument = &collageDoc;
    BPictureSelectionPane batch;
    batch.m_pDocument = &batchDoc;
    ASSERT_TRUE(collage.Create("Picture Browser", nullptr, CRect(0, 0, 200, 0), true, 32701, 0x10000000));
    ASSERT_TRUE(batch.Create("Picture Browser", nullptr, CRect(0, 0, 200, 0), true, 22700, 0x10000000));

    for (auto [pane, splitterWidget] : {std::pair<QDockWidget*, QSplitter*>{&collage, collage.m_wndSplitter},
                                        {&batch, batch.m_wndSplitter}}) {
        auto* splitter = qobject_cast<BrowserSplitter*>(splitterWidget);
        ASSERT_TRUE(splitter);
        EXPECT_EQ(pane->widget(), splitter);
        EXPECT_EQ(0xE900u, GetWindowId(splitter));
        EXPECT_EQ(Qt::Vertical, splitter->orientation());
        ASSERT_EQ(2, splitter->count());
        pane->resize(220, 700);
        pane->show();
        ASSERT_TRUE(support::WaitForExposed(pane));
        EXPECT_EQ(200, splitter->sizes().value(0));
        EXPECT_GT(splitter->sizes().value(1), 400);
    }
    auto* collageSplitter = static_cast<BrowserSplitter*>(collage.m_wndSplitter);
    auto* batchSplitter = static_cast<BrowserSplitter*>(batch.m_wndSplitter);
    EXPECT_EQ(&collageDoc, collageSplitter->GetFolderView()->GetDocument());
    EXPECT_EQ(&collageDoc, collageSplitter->GetThumbnailView()->GetDocument());
    EXPECT_TRUE(qobject_cast<BFolderView*>(batchSplitter->GetFolderView()));
    EXPECT_TRUE(qobject_cast<BThumbnailView*>(batchSplitter->GetThumbnailView()));
    EXPECT_EQ(&batchDoc, batchSplitter->GetFolderView()->GetDocument());
}

// A view that cannot be created is left out; the pane stays.
class FailingFolderView : public FolderView
{
public:
    int OnCreate() override { return -1; }
};

TEST(PictureSelectionPanes, FailedViewIsLeftOut)
{
    CZarnovaDoc doc;
    BrowserSplitter splitter(nullptr, &doc, new FailingFolderView, new ThumbnailView);
    EXPECT_EQ(nullptr, splitter.GetFolderView());
    ASSERT_EQ(1, splitter.count());
    EXPECT_TRUE(qobject_cast<ThumbnailView*>(splitter.widget(0)));
}

} // namespace
