#pragma once

#include <QDockWidget>
#include <QSize>
#include <QString>

#include "framework/CRect.h"
#include "framework/WinTypes.h"

class QMainWindow;

// Pane window styles: the docking side and visibility of a pane.
inline constexpr DWORD PANE_STYLE_VISIBLE = 0x10000000;
inline constexpr DWORD PANE_ALIGN_LEFT = 0x1000;
inline constexpr DWORD PANE_ALIGN_TOP = 0x2000;
inline constexpr DWORD PANE_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD PANE_ALIGN_BOTTOM = 0x8000;

// Common ground of the collage and batch pane bases: a dock that cannot be
// closed, named by its id so that the saved layout can tell panes apart.
class DockingPane : public QDockWidget
{
    Q_OBJECT
public:
    explicit DockingPane(QWidget* parent = nullptr);
    ~DockingPane() override;

    // Gives the pane its caption, id and style, then lets the concrete pane
    // build its content (OnCreate). False when the content fails.
    bool Create(const QString& caption, QMainWindow* parent, const CRect& rect, bool hasGripper, UINT nID,
                DWORD dwStyle);

    virtual bool CanBeClosed() const { return false; }
    virtual bool CanAutoHide() const { return true; }

    UINT GetDlgCtrlID() const { return m_nID; }
    DWORD GetStyle() const { return m_dwStyle; }
    Qt::DockWidgetArea DockSide() const;
    // The initial extent across the docking side (width left/right, height top/bottom).
    int InitialExtent() const;

protected:
    // Builds the child windows; -1 fails the pane. The default is an empty panel.
    virtual int OnCreate();
    void closeEvent(QCloseEvent* event) override;

private:
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    CRect m_rectInitial{};
};
