#pragma once

#include <map>

#include <QToolBar>

class AutoHideTab;
class QAction;

// The strip along one side of a main window that holds the tabs of the panes
// auto-hidden on that side. It shows only while one of its tabs shows.
class AutoHideBar : public QToolBar
{
    Q_OBJECT
public:
    AutoHideBar(Qt::DockWidgetArea side, QWidget* parent);

    Qt::DockWidgetArea Side() const { return m_side; }
    // The bar owns the tab (through its widget action) until RemoveTab deletes it.
    AutoHideTab* AddTab(const QString& text);
    void RemoveTab(AutoHideTab* tab);
    void SetTabShown(AutoHideTab* tab, bool shown);
    int ShownTabCount() const;
    // Shows the bar when a tab shows, hides it otherwise.
    void UpdateVisibility();

private:
    Qt::DockWidgetArea m_side;
    std::map<const AutoHideTab*, QAction*> m_actions; // the toolbar's, one per tab
};
