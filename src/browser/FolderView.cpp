#include "browser/FolderView.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "browser/FolderIconProvider.h"
#include "collage/CollageHint.h"
#include "framework/CDocument.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

FolderView::FolderView(QWidget* parent) : FolderView(parent, IDC_FOLDER_TREE, COLLAGE_HINT_FOLDER_SELECTED) {}

FolderView::FolderView(QWidget* parent, unsigned treeId, int folderHint)
    : CView(parent), m_nTreeId(treeId), m_nFolderHint(folderHint)
{
}

FolderView::~FolderView()
{
    // Before the icon provider it asks, from its own thread too.
    delete m_model;
}

int FolderView::OnCreate()
{
    m_icons = std::make_unique<FolderIconProvider>();
    m_model = new QFileSystemModel(this);
    m_model->setIconProvider(m_icons.get());
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));

    m_wndTree = new QTreeView(this);
    SetWindowId(m_wndTree, m_nTreeId);
    m_wndTree->setObjectName(QString::number(m_nTreeId));
    m_wndTree->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_wndTree->hideColumn(column);
    m_wndTree->setHeaderHidden(true);
    m_wndTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_wndTree->setRootIsDecorated(true);
    m_wndTree->setUniformRowHeights(true);
    // No menu of its own, and none of the main window's either.
    m_wndTree->setContextMenuPolicy(Qt::PreventContextMenu);
    m_wndTree->setGeometry(rect());

    // Expanding, focusing and reselecting change the current index at most:
    // only a change of the selection is a folder selection.
    connect(m_wndTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { OnNotify(selected); });

    const QString home = QDir::homePath();
    QModelIndex index = m_model->index(home);
    for (QModelIndex up = index; up.isValid(); up = up.parent()) {
        m_wndTree->expand(up);
        m_pendingLoads << m_model->filePath(up);
    }
    // The folders load in the background: scroll once home's row exists.
    connect(m_model, &QFileSystemModel::directoryLoaded, this,
            [this](const QString& path) { OnDirectoryLoaded(path); });
    // The model sorts a loaded folder later, moving its rows.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { ScrollToHome(); });
    // Whatever the user does in the tree ends the start-up scroll: a wheel or
    // key may move the view before any row is laid out, and a row under a
    // press must not move away from the pointer.
    for (QObject* part : {static_cast<QObject*>(m_wndTree), static_cast<QObject*>(m_wndTree->viewport()),
                          static_cast<QObject*>(m_wndTree->verticalScrollBar()),
                          static_cast<QObject*>(m_wndTree->horizontalScrollBar())})
        part->installEventFilter(this);
    connect(m_wndTree->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_bHomeShown = true; });
    m_settle.setSingleShot(true);
    m_settle.setInterval(250);
    connect(&m_settle, &QTimer::timeout, this, [this] { OnSettled(); });
    ScrollToHome();
    m_wndTree->show();
    return 0;
}

void FolderView::OnDirectoryLoaded(const QString& path)
{
    m_pendingLoads.removeAll(QDir::cleanPath(path));
    ScrollToHome();
}

void FolderView::ScrollToHome()
{
    if (m_bHomeShown || !m_wndTree)
        return;
    if (!m_model->index(QDir::homePath()).isValid()) {
        m_bHomeShown = true;
        return;
    }
    // Everything above home is in: the start-up ends once the model has been
    // quiet a moment (its sorts come after the loads) and the user has seen it.
    if (m_pendingLoads.isEmpty())
        m_settle.start();
    // Queued: the rows of a folder that just loaded are laid out afterwards.
    QTimer::singleShot(0, this, [this] {
        if (!m_bHomeShown)
            m_wndTree->scrollTo(m_model->index(QDir::homePath()), QAbstractItemView::PositionAtTop);
    });
}

void FolderView::OnSettled()
{
    if (m_bHomeShown)
        return;
    m_wndTree->scrollTo(m_model->index(QDir::homePath()), QAbstractItemView::PositionAtTop);
    // From here the tree is the user's: later changes of the folders move nothing.
    if (m_wndTree->isVisible())
        m_bHomeShown = true;
}

bool FolderView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_bHomeShown = true;
        break;
    default:
        break;
    }
    return CView::eventFilter(watched, event);
}

void FolderView::showEvent(QShowEvent* event)
{
    CView::showEvent(event);
    ScrollToHome();
}

void FolderView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
}

void FolderView::OnNotify(const QItemSelection& selected)
{
    if (selected.isEmpty())
        return;
    if (CDocument* doc = GetDocument())
        doc->UpdateAllViews(this, m_nFolderHint);
}

QString FolderView::GetFolderPath() const
{
    if (!m_wndTree)
        return {};
    const QModelIndexList rows = m_wndTree->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    return m_model->filePath(rows.first());
}

void FolderView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    if (m_wndTree)
        m_wndTree->setGeometry(rect());
}
