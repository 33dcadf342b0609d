/*
 * Keeps the thumbnail rows in one vector and tells attached views of every change through the
 * begin/end insert, remove and reset calls or through dataChanged. The delegate reads a row's
 * image index through ImageRole, and the view checks the drag flag that flags derives from
 * Row::draggable.
 */
#include "common/ThumbnailListModel.h"

#include <algorithm>
#include <iterator>

ThumbnailListModel::ThumbnailListModel(QObject* parent) : QAbstractListModel(parent) {}

ThumbnailListModel::~ThumbnailListModel() = default;

void ThumbnailListModel::InsertRows(int row, std::vector<Row> rows)
{
    if (rows.empty())
        return;
    // Example: inserting two rows at 10 into a 3-row list appends them as rows 3 and 4.
    row = std::clamp(row, 0, Count());
    beginInsertRows(QModelIndex(), row, row + int(rows.size()) - 1);
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ThumbnailListModel::AppendRow(Row row)
{
    std::vector<Row> rows;
    rows.push_back(std::move(row));
    InsertRows(Count(), std::move(rows));
}

void ThumbnailListModel::SetRow(int row, Row value)
{
    if (row < 0 || row >= Count())
        return;
    m_rows[std::size_t(row)] = std::move(value);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void ThumbnailListModel::RemoveRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void ThumbnailListModel::RemoveAll()
{
    // An empty list sends no reset, so views are not reset for nothing.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ThumbnailListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: items have no children.
    return parent.isValid() ? 0 : Count();
}

QVariant ThumbnailListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Row& row = At(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case Qt::ToolTipRole:
        // An empty tooltip gives no value, so no tooltip is shown.
        return row.toolTip.isEmpty() ? QVariant() : QVariant(row.toolTip);
    case ImageRole:
        return row.image;
    case ValueRole:
        return row.value;
    default:
        return {};
    }
}

Qt::ItemFlags ThumbnailListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= Count())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (At(index.row()).draggable)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}
