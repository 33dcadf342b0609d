#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down control that writes its position as an integer into a buddy
// edit. The buddy stays a plain edit, so typed text is never altered behind
// the user's back; the range only limits what the arrows (buttons and the
// buddy's Up and Down keys) produce.
class UpDownButton : public QWidget
{
    Q_OBJECT

public:
    explicit UpDownButton(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_buddy; }
    void SetRange(int lower, int upper);
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }

    // One arrow step: up for a positive count.
    void StepBy(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};
