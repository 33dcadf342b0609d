/*
 * Shows the three lock keys as permanent status-bar labels by polling: the constructor adds one
 * label per entry of kIds and kTexts, reads once and starts a 250 ms timer on Poll, which sets
 * each label to its key's name when on and to empty when off.
 */
#include "app/LockKeyIndicators.h"

#include <utility>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QtGui/qguiapplication_platform.h>

#include "framework/PlatformIds.h"
#include "res/ResourceIds.h"

// Xlib defines macros (Bool, None, Status) that clash with Qt: include it last.
#include <X11/XKBlib.h>

namespace {

constexpr std::array<unsigned, 3> kIds = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr std::array<const char*, 3> kTexts = {"CAP", "NUM", "SCRL"};

} // namespace

// An empty reader is replaced by ReadX11, so m_reader is callable from here on; the object is a
// child of the status bar.
LockKeyIndicators::LockKeyIndicators(QStatusBar* statusBar, Reader reader)
    : QObject(statusBar), m_reader(reader ? std::move(reader) : Reader(&LockKeyIndicators::ReadX11))
{
    for (std::size_t i = 0; i < kIds.size(); ++i) {
        auto* label = new QLabel(statusBar);
        label->setObjectName(QStringLiteral("lockIndicator"));
        label->setProperty("indicatorId", kIds[i]);
        label->setAlignment(Qt::AlignCenter);
        // Width of the text, kept while the key is off so the bar does not jump.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(kTexts[i])) + 12);
        statusBar->addPermanentWidget(label);
        m_labels[i] = label;
    }
    // Read at once so the labels are right before the first tick.
    Poll();
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &LockKeyIndicators::Poll);
    m_timer.start();
}

LockKeyState LockKeyIndicators::ReadX11()
{
    LockKeyState state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    auto read = [display](const char* name) {
        // With True, XInternAtom returns 0 for a name the server does not know instead of creating
        // it; such a key, like a failed query, reads as off.
        const Atom atom = XInternAtom(display, name, True);
        int on = 0;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on != 0;
    };
    state.caps = read("Caps Lock");
    state.num = read("Num Lock");
    state.scroll = read("Scroll Lock");
    return state;
}

void LockKeyIndicators::Poll()
{
    const LockKeyState state = m_reader ? m_reader() : LockKeyState{};
    const std::array<bool, 3> on = {state.caps, state.num, state.scroll};
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const QString text = on[i] ? QString::fromLatin1(kTexts[i]) : QString();
        // Text is set only when it changes, so a steady state repaints nothing.
        if (m_labels[i]->text() != text)
            m_labels[i]->setText(text);
    }
}

QLabel* LockKeyIndicators::Label(unsigned indicatorId) const
{
    // Ids other than the three give null.
    for (std::size_t i = 0; i < kIds.size(); ++i)
        if (kIds[i] == indicatorId)
            return m_labels[i];
    return nullptr;
}
