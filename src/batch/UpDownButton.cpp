/*
 * Steps an integer position within a range and writes it into an optional buddy line edit, using a
 * pair of auto-repeating arrow buttons. Each step first rereads the buddy's text, so a number the
 * user typed becomes the new starting point. The event filter installed on the buddy turns its Up
 * and Down keys into the same steps as the buttons. SetRange may be called before or after
 * SetBuddy, since both only feed the next StepBy.
 */
#include "batch/UpDownButton.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDownButton::UpDownButton(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        // NoFocus keeps the keyboard focus where it was when an arrow is clicked, so typing in the
        // buddy is not interrupted.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        layout->addWidget(button);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { StepBy(-1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void UpDownButton::SetBuddy(QLineEdit* buddy)
{
    // Taking the filter off the old buddy stops that edit's arrow keys from stepping this control
    // after a new buddy is set.
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

void UpDownButton::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    // Bounds given in either order work: SetRange(50, 10) gives 10..50, and a position of 0
    // becomes 10.
    m_pos = std::clamp(m_pos, m_lower, m_upper);
}

void UpDownButton::StepBy(int steps)
{
    // The buddy's number is the position; text that is no number keeps the last one.
    if (m_buddy) {
        bool ok = false;
        const int typed = m_buddy->text().trimmed().toInt(&ok);
        if (ok)
            m_pos = std::clamp(typed, m_lower, m_upper);
    }
    // Example: range 0..100 with the buddy showing 99, StepBy(5) gives 100, not 104.
    m_pos = std::clamp(m_pos + steps, m_lower, m_upper);
    if (m_buddy) {
        const QString text = QString::number(m_pos);
        // At a limit the position does not move, and the edit, cursor included, is then left
        // untouched.
        if (m_buddy->text() != text)
            m_buddy->setText(text);
    }
}

bool UpDownButton::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled control lets the buddy's arrow keys through to the edit.
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the edit does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
