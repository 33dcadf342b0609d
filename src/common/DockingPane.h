#pragma once

#include <QDockWidget>
#include <QSize>
#include <QString>

#include "framework/CRect.h"
#include "framework/WinTypes.h"

class PaneCaption;
class QMainWindow;

// Pane window styles: the docking side and visibility of a pane.
inline constexpr DWORD PANE_STYLE_VISIBLE = 0x10000000;
inline constexpr DWORD PANE_ALIGN_LEFT = 0x1000;
inline constexpr DWORD PANE_ALIGN_TOP = 0x2000;
inline constexpr DWORD PANE_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD PANE_ALIGN_BOTTOM = 0x8000;

// Common ground of the collage and batch pane bases: a dock that cannot be
// closed, named by its id so that the saved layout can tell panes apart. Its
// caption shows whether it holds the keyboard focus and carries the pin
// (auto-hide) and float buttons. The pane lives as a Qt child of its frame;
// who owns it says the frame.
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
    // The least extent a pane gets when it is docked on a side: its initial
    // extent or a third of the room beside the view, whichever is smaller.
    int MinimumDockedExtent(Qt::DockWidgetArea side) const;

    // Shows or hides the pane with its mode; an auto-hidden pane shows or
    // hides its tab. With activate the focus moves into the shown pane.
    void ShowPane(bool show, bool delay = false, bool activate = false);
    // Pins the pane off (auto-hide) or back; false when it cannot.
    bool SetAutoHideMode(bool on);
    bool IsAutoHideMode() const;
    // True while the keyboard focus is in the pane (its caption shows it).
    bool IsActivePane() const;
    PaneCaption* Caption() const { return m_caption; }

protected:
    // Builds the child windows; -1 fails the pane. The default is an empty panel.
    virtual int OnCreate();
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void UpdateCaptionButtons();
    void OnFocusChanged();
    void OnDockLocationChanged(Qt::DockWidgetArea area);
    void EnsureDockedExtent();
    void TurnOverOnceTheButtonsAreUp();

    PaneCaption* m_caption; // Qt child, the title bar
    bool m_bTurnPending = false; // a double-click on the caption waits for the buttons to be up
    QMetaObject::Connection m_focusConnection;
    Qt::DockWidgetArea m_lastArea = Qt::NoDockWidgetArea;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    CRect m_rectInitial{};
};
