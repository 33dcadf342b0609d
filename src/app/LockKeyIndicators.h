#pragma once

#include <array>
#include <functional>

#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

struct LockKeyState
{
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The status bar's "CAP", "NUM" and "SCRL" panes. Qt has no lock-key API, so
// the state is polled from a reader; the labels belong to the status bar.
class LockKeyIndicators : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<LockKeyState()>;

    explicit LockKeyIndicators(QStatusBar* statusBar, Reader reader = {});

    // Reads the keys through XKB on X11; every key off on other platforms.
    static LockKeyState ReadX11();

    void Poll();
    QLabel* Label(unsigned indicatorId) const;

private:
    Reader m_reader;
    std::array<QLabel*, 3> m_labels{};
    QTimer m_timer;
};
