#pragma once

#include "common/BPane.h"

class CTolvaneDoc;
class QListWidget;

// The batch mode's "Batch List" pane: one entry per path of the batch list,
// by position, showing the file name. The one batch pane that reacts to the
// PaneHint codes. User-interface thread only.
class BBatchListPane : public BPane
{
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 400;

    explicit BBatchListPane(QWidget* parent = nullptr);
    ~BBatchListPane() override;

    void OnUpdate(CView* pSender, LPARAM lHint) override;
    void FillList();
    void OnSelChange();

    QListWidget* GetList() const { return m_wndList; }

protected:
    int OnCreate() override;

private:
    CTolvaneDoc* Document() const;

    QListWidget* m_wndList = nullptr;
};
