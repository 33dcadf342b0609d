/*
 * Mirrors the document's m_batchList in a list widget row for row, so a row index is also a batch
 * list index. OnUpdate handles three pane hints: adding the current path, removing the selected
 * entry, and removing all entries. FillList rebuilds the rows from the document. OnSelChange turns
 * a user's selection into the document's m_strCurrent and broadcasts a preview refresh. The pane
 * blocks the list's signals during its own changes, so OnSelChange runs only for user selections.
 */
#include "batch/BBatchListPane.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "batch/BatchHint.h"
#include "batch/BatchStatus.h"
#include "batch/CTolvaneDoc.h"
#include "common/PaneHint.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

BBatchListPane::BBatchListPane(QWidget* parent) : BPane(parent) {}

BBatchListPane::~BBatchListPane() = default;

CTolvaneDoc* BBatchListPane::Document() const
{
    return dynamic_cast<CTolvaneDoc*>(m_pDocument);
}

int BBatchListPane::OnCreate()
{
    m_wndList = WithControlId(new QListWidget(this), IDC_BATCH_LIST);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(10);
    m_wndList->setFont(font);
    // Multi-column: entries run down, then on in columns of 400 pixels.
    m_wndList->setViewMode(QListView::ListMode);
    m_wndList->setFlow(QListView::TopToBottom);
    m_wndList->setWrapping(true);
    m_wndList->setResizeMode(QListView::Adjust);
    m_wndList->setUniformItemSizes(true);
    // Each grid cell is 400 pixels wide and one font line plus 2 pixels tall; a 16-pixel font
    // gives 18-pixel rows.
    m_wndList->setGridSize(QSize(kColumnWidth, QFontMetrics(font).height() + 2));
    m_wndList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Entries wrap into further columns and scroll sideways, so a vertical bar is never needed.
    m_wndList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Selection changes made by the user (mouse or keys); the pane's own
    // changes block the signal.
    connect(m_wndList, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
    setWidget(m_wndList);
    return 0;
}

void BBatchListPane::OnUpdate(CView*, LPARAM lHint)
{
    CTolvaneDoc* doc = Document();
    if (!doc || !m_wndList)
        return;
    switch (lHint) {
    case PANE_HINT_ADD_CURRENT:
        // An empty current path is ignored, and so is one already listed, so this hint never adds
        // a duplicate.
        if (doc->m_strCurrent.isEmpty() || doc->m_batchList.contains(doc->m_strCurrent))
            return;
        doc->m_batchList.append(doc->m_strCurrent);
        FillList();
        break;
    case PANE_HINT_REMOVE_SELECTED: {
        const QList<QListWidgetItem*> selected = m_wndList->selectedItems();
        if (selected.isEmpty())
            return;
        const int index = m_wndList->row(selected.first());
        // Guards against a row with no matching path, which would make removeAt go out of range.
        if (index < 0 || index >= doc->m_batchList.size())
            return;
        doc->m_batchList.removeAt(index);
        {
            const QSignalBlocker block(m_wndList);
            delete m_wndList->takeItem(index);
            m_wndList->clearSelection();
            m_wndList->setCurrentRow(-1);
        }
        // Nothing is selected any more, so the current path is dropped and views are told to clear
        // their preview.
        doc->m_strCurrent.clear();
        doc->UpdateAllViews(nullptr, BATCH_HINT_CLEAR_PREVIEW);
        break;
    }
    case PANE_HINT_REMOVE_ALL: {
        doc->m_batchList.clear();
        {
            const QSignalBlocker block(m_wndList);
            m_wndList->clear();
        }
        doc->m_strCurrent.clear();
        doc->UpdateAllViews(nullptr, BATCH_HINT_CLEAR_PREVIEW);
        break;
    }
    default:
        break;
    }
}

void BBatchListPane::FillList()
{
    CTolvaneDoc* doc = Document();
    if (!doc || !m_wndList)
        return;
    // A rebuild leaves no row selected and does not change m_strCurrent.
    const QSignalBlocker block(m_wndList);
    m_wndList->clear();
    for (const QString& path : doc->m_batchList)
        m_wndList->addItem(FileNameOf(path));
    m_wndList->clearSelection();
    m_wndList->setCurrentRow(-1);
}

void BBatchListPane::OnSelChange()
{
    CTolvaneDoc* doc = Document();
    if (!doc || doc->m_batchList.isEmpty())
        return;
    const QList<QListWidgetItem*> selected = m_wndList->selectedItems();
    if (selected.isEmpty())
        return;
    // Clamps the row to the last path; row 5 with 3 paths gives index 2.
    const int index = std::min(static_cast<int>(m_wndList->row(selected.first())),
                               static_cast<int>(doc->m_batchList.size()) - 1);
    doc->m_strCurrent = doc->m_batchList[index];
    doc->UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
}
