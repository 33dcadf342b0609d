#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

// The rows of a thumbnail list: a text, the image-list entry the cell shows,
// a tooltip and a value of the owner's. User-interface thread only.
class ThumbnailListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        ImageRole = Qt::UserRole + 1, // int: the ThumbnailList entry
        ValueRole,                    // the owner's value
    };

    struct Row
    {
        QString text;
        int image = 0;
        QString toolTip;
        QVariant value;
        bool draggable = true; // offered to the view's drag handler
    };

    explicit ThumbnailListModel(QObject* parent = nullptr);
    ~ThumbnailListModel() override;

    int Count() const { return int(m_rows.size()); }
    // The row at `row`; `row` must be in the list.
    const Row& At(int row) const { return m_rows.at(std::size_t(row)); }

    // Inserts the rows before `row` (clamped into the list) in one step.
    void InsertRows(int row, std::vector<Row> rows);
    void AppendRow(Row row);
    // Replaces an existing row; a row outside the list changes nothing.
    void SetRow(int row, Row value);
    void RemoveRow(int row);
    void RemoveAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Row> m_rows;
};
