/*
 * Shows a platform-style message box through QMessageBox unless a hook set through
 * SetMessageBoxHook answers instead. The type's low nibble chooses the buttons, the next nibble
 * the icon and the third the default button, and each button maps back to its numeric answer.
 */
#include "framework/AfxMessageBox.h"

#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "framework/CWinAppEx.h"

namespace {

MessageBoxHook& Hook()
{
    // Built on first use and shared by the whole program, so one hook at a time answers for all
    // callers.
    static MessageBoxHook hook;
    return hook;
}

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        // Any other button value, 6 to 15, shows OK alone.
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconFor(UINT type)
{
    UINT icon = type & MB_ICONMASK;
    if (icon == 0) {
        const UINT buttons = type & MB_TYPEMASK;
        icon = (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    }
    switch (icon) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    // The exclamation type and unknown icon values alike give the warning icon.
    default:
        return QMessageBox::Warning;
    }
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    // Moving the old hook out before assigning hands it to the caller intact.
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int AfxMessageBox(const QString& text, UINT type)
{
    if (Hook())
        return Hook()(text, type);

    QMessageBox box(IconFor(type), AfxGetAppName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const std::vector<ButtonSpec> buttons = ButtonsFor(type);
    for (const ButtonSpec& b : buttons)
        box.addButton(b.button);
    // The default-button nibble counts from 0, and a value past the last button falls back to the
    // first; e.g. MB_YESNO | MB_DEFBUTTON2 selects No, and MB_YESNO | MB_DEFBUTTON3 selects Yes.
    const std::size_t defIndex = ((type & MB_DEFMASK) >> 8) < buttons.size() ? ((type & MB_DEFMASK) >> 8) : 0;
    box.setDefaultButton(buttons[defIndex].button);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const ButtonSpec& b : buttons) {
        if (clicked && clicked == box.button(b.button))
            return b.answer;
    }
    // Closed without a button (Escape or the title bar).
    for (const ButtonSpec& b : buttons) {
        if (b.answer == IDCANCEL)
            return IDCANCEL;
    }
    return buttons.front().answer;
}
