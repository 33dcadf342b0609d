/*
 * Builds the text-overlay dialog and writes every control change straight into the TextObject it
 * edits, then redraws that overlay. The constructor lays out the controls in dialog units and
 * wires each control's signal to one handler. OnInitDialog blocks every child's signals, fills the
 * controls from the overlay, seeds the exchanged fields and then sets m_bInitialized. Each handler
 * copies its one value into the overlay and calls UpdateObject, which repaints the old rectangle,
 * re-measures the overlay through Update and repaints the new one. The numeric edits are checked
 * one at a time by ReadOwnNumber while the dialog is open, and all together by DoDataExchange. The
 * size box is guarded after each edit and, through eventFilter, before each key press.
 */
#include "batch/overlays/CTextDlg.h"

#include <limits>
#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>

#include "batch/BatchResources.h"
#include "batch/BatchStatus.h"
#include "batch/ColorButton.h"
#include "batch/UpDownButton.h"
#include "batch/overlays/TextObject.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// Control ids of this dialog, given to WithControlId with each control.
constexpr UINT IDC_BUTTON_ITALIC = 21011;
constexpr UINT IDC_BUTTON_UNDERLINE = 21012;
constexpr UINT IDC_BUTTON_BOLD = 21013;
constexpr UINT IDC_BUTTON_CENTER = 21014;
constexpr UINT IDC_BUTTON_RIGHT = 21015;
constexpr UINT IDC_BUTTON_LEFT = 21016;
constexpr UINT IDC_CHECK_SHADOW = 21017;
constexpr UINT IDC_CHECK_ANTIALIAS = 21018;
constexpr UINT IDC_EDIT_TEXT = 21023;
constexpr UINT IDC_EDIT_SHADOW_X = 21024;
constexpr UINT IDC_EDIT_SHADOW_Y = 21025;
constexpr UINT IDC_EDIT_BLUR = 21026;
constexpr UINT IDC_COMBO_SIZE = 21028;
constexpr UINT IDC_BUTTON_COLOR = 21056;
constexpr UINT IDC_BUTTON_SHADOW_COLOR = 21057;
constexpr UINT IDC_COMBO_FONT = 21058;
constexpr UINT IDC_TEXT_SLIDER_OPACITY = 21059;
constexpr UINT IDC_SLIDER_SHADOW_OPACITY = 21060;
constexpr UINT IDC_SPIN_SHADOW_X = 21061;
constexpr UINT IDC_SPIN_SHADOW_Y = 21062;
constexpr UINT IDC_SPIN_BLUR = 21063;

// Unpacks an integer color with red in its lowest byte, green in the next and blue in the third;
// 0x0080FF gives red 255, green 128, blue 0.
QColor FromColorRef(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of FromColorRef; any alpha in the color is dropped.
int ToColorRef(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The size box's text read as the stream extraction reads it: leading
// blanks skipped, the leading integer taken, 0 when there is none. A number
// too large for an int is the largest int (the extraction's own answer).
int LeadingInt(const QString& text)
{
    std::istringstream in(WideToAnsi(text));
    int value = 0;
    // On a failed read the extraction leaves 0, except on overflow, where it stores the largest
    // int for a positive number and the smallest for a negative one; only the largest is kept, so
    // "99999999999" gives the largest int and "-99999999999" gives 0, while "  42pt" reads as 42.
    if (!(in >> value))
        return value == std::numeric_limits<int>::max() ? value : 0;
    return value;
}

void Check(QPushButton* button, bool on)
{
    // Sets the checked state without the button emitting any signal.
    const QSignalBlocker block(button);
    button->setChecked(on);
}

// The typed limit of the dialog and the overlay's largest size are held equal at compile time.
static_assert(CTextDlg::kMaxTypedSize == TextObject::kMaxSize);
// The offsets and the blur the dialog takes are those a settings file keeps.
constexpr int kMaxOffset = TextObject::kMaxShadowOffset;
constexpr int kMaxBlur = TextObject::kMaxBlur;

} // namespace

const int CTextDlg::kSizes[28] = {8,  9,  10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
                                  32, 36, 40, 42, 48, 50, 54, 60, 66, 70, 72, 80, 90, 100};

CTextDlg::CTextDlg(TextObject* pText, QWidget* parent) : CDialog(parent), m_pText(pText)
{
    setObjectName(QString::number(IDD_TEXT_SETTINGS));
    setWindowTitle(QStringLiteral("Text Settings"));
    const QFont font = DialogUnits::DialogFont();
    setFont(font);
    const DialogUnits du(font);
    // 240 by 202 dialog units, converted through the dialog font.
    setFixedSize(du.Size(240, 202));

    m_editText = du.Place(WithControlId(new QPlainTextEdit(this), IDC_EDIT_TEXT), 7, 7, 169, 64);
    // Tab moves the focus on instead of typing a tab into the overlay's text.
    m_editText->setTabChangesFocus(true);
    auto* ok = du.Place(WithControlId(new QPushButton(QStringLiteral("OK"), this), 1), 183, 7, 50, 14);
    ok->setDefault(true);
    auto* cancel =
        du.Place(WithControlId(new QPushButton(QStringLiteral("Cancel"), this), 2), 183, 24, 50, 14);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    du.Place(new QGroupBox(QStringLiteral("Text"), this), 7, 76, 226, 60);
    m_cbFont = du.Place(WithControlId(new QFontComboBox(this), IDC_COMBO_FONT), 14, 88, 104, 13);
    // Not editable: only a listed family can be chosen.
    m_cbFont->setEditable(false);
    m_cbSize = du.Place(WithControlId(new QComboBox(this), IDC_COMBO_SIZE), 122, 88, 38, 13);
    // Editable so that a size not in the list can be typed; NoInsert keeps typed sizes out of the
    // list, which stays the 28 of kSizes.
    m_cbSize->setEditable(true);
    m_cbSize->setInsertPolicy(QComboBox::NoInsert);
    m_btnColor = du.Place(WithControlId(new ColorButton(this), IDC_BUTTON_COLOR), 164, 88, 28, 13);
    auto styleButton = [&](UINT id, const QString& caption, int x) {
        auto* b = du.Place(WithControlId(new QPushButton(caption, this), id), x, 104, 16, 14);
        b->setCheckable(true);
        return b;
    };
    m_btnBold = styleButton(IDC_BUTTON_BOLD, QStringLiteral("B"), 14);
    m_btnItalic = styleButton(IDC_BUTTON_ITALIC, QStringLiteral("I"), 31);
    m_btnUnderline = styleButton(IDC_BUTTON_UNDERLINE, QStringLiteral("U"), 48);
    m_btnLeft = styleButton(IDC_BUTTON_LEFT, QStringLiteral("L"), 72);
    m_btnCenter = styleButton(IDC_BUTTON_CENTER, QStringLiteral("C"), 89);
    m_btnRight = styleButton(IDC_BUTTON_RIGHT, QStringLiteral("R"), 106);
    m_checkAntialias =
        du.Place(WithControlId(new QCheckBox(QStringLiteral("AntiAlias"), this), IDC_CHECK_ANTIALIAS), 132,
                 106, 50, 10);
    du.Place(new QLabel(QStringLiteral("Opacity:"), this), 14, 122, 30, 8);
    m_sliderOpacity =
        du.Place(WithControlId(new QSlider(Qt::Horizontal, this), IDC_TEXT_SLIDER_OPACITY), 46, 120, 120, 12);
    m_sliderOpacity->setTickPosition(QSlider::NoTicks);

    du.Place(new QGroupBox(QStringLiteral("Shadow"), this), 7, 140, 226, 56);
    m_checkShadow = du.Place(WithControlId(new QCheckBox(QStringLiteral("Apply"), this), IDC_CHECK_SHADOW),
                             14, 153, 36, 10);
    m_btnShadowColor =
        du.Place(WithControlId(new ColorButton(this), IDC_BUTTON_SHADOW_COLOR), 54, 151, 28, 13);
    // Places a 22-by-12 edit with an up-down 9 units wide to its right, the up-down having the
    // edit as its buddy.
    auto numberEdit = [&](UINT editId, UINT spinId, int x, int y, UpDownButton*& spin) {
        auto* edit = du.Place(WithControlId(new QLineEdit(this), editId), x, y, 22, 12);
        spin = WithControlId(new UpDownButton(this), spinId);
        const QRect r = edit->geometry();
        // r.right() is the edit's last pixel column, so one more puts the arrows directly against
        // the edit.
        spin->setGeometry(r.right() + 1, r.top(), du.X(9), r.height());
        spin->SetBuddy(edit);
        return edit;
    };
    du.Place(new QLabel(QStringLiteral("Blur:"), this), 100, 153, 18, 8);
    m_editBlur = numberEdit(IDC_EDIT_BLUR, IDC_SPIN_BLUR, 120, 151, m_spinBlur);
    du.Place(new QLabel(QStringLiteral("Opacity:"), this), 14, 175, 30, 8);
    m_sliderShadowOpacity = du.Place(
        WithControlId(new QSlider(Qt::Horizontal, this), IDC_SLIDER_SHADOW_OPACITY), 46, 173, 74, 12);
    m_sliderShadowOpacity->setTickPosition(QSlider::NoTicks);
    du.Place(new QLabel(QStringLiteral("X:"), this), 126, 175, 8, 8);
    m_editShadowX = numberEdit(IDC_EDIT_SHADOW_X, IDC_SPIN_SHADOW_X, 135, 173, m_spinShadowX);
    du.Place(new QLabel(QStringLiteral("Y:"), this), 177, 175, 8, 8);
    m_editShadowY = numberEdit(IDC_EDIT_SHADOW_Y, IDC_SPIN_SHADOW_Y, 186, 173, m_spinShadowY);

    // activated, not currentIndexChanged: only a user's choice writes the overlay, not an index
    // set by code.
    connect(m_cbFont, &QComboBox::activated, this, [this] { OnSelChangeFont(); });
    connect(m_cbSize, &QComboBox::activated, this, [this] { OnSelChangeSize(); });
    // textEdited comes from typing only, so setEditText from code never reaches OnEditChangeSize.
    connect(m_cbSize->lineEdit(), &QLineEdit::textEdited, this, [this] { OnEditChangeSize(); });
    // The editable box hands its own key events straight to its edit, past
    // the edit's filters: both are watched.
    m_cbSize->installEventFilter(this);
    m_cbSize->lineEdit()->installEventFilter(this);
    connect(m_btnColor, &ColorButton::colorChanged, this, [this] { OnColor(); });
    connect(m_btnShadowColor, &ColorButton::colorChanged, this, [this] { OnShadowColor(); });
    connect(m_btnBold, &QPushButton::clicked, this, [this] { OnBold(); });
    connect(m_btnItalic, &QPushButton::clicked, this, [this] { OnItalic(); });
    connect(m_btnUnderline, &QPushButton::clicked, this, [this] { OnUnderline(); });
    connect(m_btnLeft, &QPushButton::clicked, this, [this] { OnAlignLeft(); });
    connect(m_btnCenter, &QPushButton::clicked, this, [this] { OnAlignCenter(); });
    connect(m_btnRight, &QPushButton::clicked, this, [this] { OnAlignRight(); });
    connect(m_editText, &QPlainTextEdit::textChanged, this, [this] { OnChangeText(); });
    // The up-downs write their buddies: textChanged, not textEdited, so the
    // arrows count as the user's changes too.
    connect(m_editShadowX, &QLineEdit::textChanged, this, [this] { OnChangeShadowX(); });
    connect(m_editShadowY, &QLineEdit::textChanged, this, [this] { OnChangeShadowY(); });
    connect(m_editBlur, &QLineEdit::textChanged, this, [this] { OnChangeBlur(); });
    connect(m_checkShadow, &QCheckBox::clicked, this, [this] { OnShadow(); });
    connect(m_checkAntialias, &QCheckBox::clicked, this, [this] { OnAntialias(); });
    // valueChanged also comes from keyboard and code moves; OnInitDialog blocks it while seeding
    // the sliders.
    connect(m_sliderOpacity, &QSlider::valueChanged, this, [this] { OnOpacity(); });
    connect(m_sliderShadowOpacity, &QSlider::valueChanged, this, [this] { OnShadowOpacity(); });
}

CTextDlg::~CTextDlg() = default;

// The editor gives line breaks as LF alone; each becomes CR LF, as the overlay keeps them.
QString CTextDlg::EditorText() const
{
    QString text = m_editText->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void CTextDlg::DoDataExchange(CDataExchange* pDX)
{
    pDX->PrepareCtrl(m_editText);
    // Saving reads the editor; loading turns CR LF back into LF and writes the editor only when
    // its text differs, with signals blocked so OnChangeText does not run.
    if (pDX->m_bSaveAndValidate) {
        m_strText = EditorText();
    } else {
        QString shown = m_strText;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Leaving an unchanged text alone keeps the cursor and undo history, which setPlainText
        // would reset.
        if (m_editText->toPlainText() != shown) {
            const QSignalBlocker block(m_editText);
            m_editText->setPlainText(shown);
        }
    }
    DDX_Text(pDX, m_editShadowX, m_nShadowX);
    // The same bounds the up-downs get in OnInitDialog: offsets within plus or minus kMaxOffset,
    // blur from 0 to kMaxBlur.
    DDV_MinMaxInt(pDX, m_nShadowX, -kMaxOffset, kMaxOffset);
    DDX_Text(pDX, m_editShadowY, m_nShadowY);
    DDV_MinMaxInt(pDX, m_nShadowY, -kMaxOffset, kMaxOffset);
    DDX_Check(pDX, m_checkShadow, m_bShadow);
    DDX_Text(pDX, m_editBlur, m_nBlur);
    DDV_MinMaxInt(pDX, m_nBlur, 0, kMaxBlur);
    DDX_Check(pDX, m_checkAntialias, m_bAntialias);
}

bool CTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // findChildren reaches children at any depth; every one stays blocked for the rest of the
    // method, so none of the seeding below reaches a handler, and the blockers are released when
    // blocks goes out of scope at return.
    const QList<QWidget*> controls = findChildren<QWidget*>();
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QWidget* w : controls)
        blocks.push_back(std::make_unique<QSignalBlocker>(w));

    m_btnUnderline->setIcon(LoadBatchIcon(IDI_TEXT_UNDERLINE));
    m_btnItalic->setIcon(LoadBatchIcon(IDI_TEXT_ITALIC));
    m_btnBold->setIcon(LoadBatchIcon(IDI_TEXT_BOLD));
    m_btnLeft->setIcon(LoadBatchIcon(IDI_TEXT_ALIGN_LEFT));
    m_btnCenter->setIcon(LoadBatchIcon(IDI_TEXT_ALIGN_CENTER));
    m_btnRight->setIcon(LoadBatchIcon(IDI_TEXT_ALIGN_RIGHT));
    for (QPushButton* b : {m_btnUnderline, m_btnItalic, m_btnBold, m_btnLeft, m_btnCenter, m_btnRight}) {
        b->setIconSize(QSize(16, 16));
        // The icon shows the style; the letter stays as the accessible name.
        b->setAccessibleName(b->text());
        b->setText(QString());
    }

    for (int size : kSizes)
        m_cbSize->addItem(AnsiToWide(FormatString("%d", size)));

    const TextObject& t = *m_pText;
    m_btnItalic->setChecked(t.m_bItalic);
    m_btnBold->setChecked(t.m_bBold);
    m_btnUnderline->setChecked(t.m_bUnderline);
    // Align 0, 1 and 2 are left, center and right, as in SetAlign.
    m_btnLeft->setChecked(t.m_nAlign == 0);
    m_btnCenter->setChecked(t.m_nAlign == 1);
    m_btnRight->setChecked(t.m_nAlign == 2);
    // Index -1 clears the selection, so the edit shows the overlay's size even when it is not one
    // of kSizes, such as 13.
    m_cbSize->setCurrentIndex(-1);
    m_cbSize->setEditText(AnsiToWide(IntToString(t.m_nSize)));
    m_btnColor->SetColor(FromColorRef(t.m_color));

    // The first family beginning with the face, from the second entry on and
    // then the first; with none, the family the face resolves to.
    const QString face = t.GetFaceName();
    int found = -1;
    const int count = m_cbFont->count();
    for (int k = 0; k < count && found < 0; ++k) {
        // Starts at the second entry and wraps: with 3 entries k = 0, 1, 2 tries i = 1, 2, 0, so
        // the first entry is tried last.
        const int i = (k + 1) % count;
        if (m_cbFont->itemText(i).startsWith(face, Qt::CaseInsensitive))
            found = i;
    }
    // Falls back to the family the face resolves to, matched as a whole word without regard to
    // case; -1 when that is not listed either, leaving no family selected.
    if (found < 0 && !face.isEmpty())
        found = m_cbFont->findText(QFontInfo(QFont(face)).family(), Qt::MatchFixedString);
    m_cbFont->setCurrentIndex(found);

    m_strText = t.m_strText;
    // setValue clamps to the range, so an overlay opacity below 64 shows as 64 on the slider while
    // the overlay keeps its own value until the slider moves.
    m_sliderOpacity->setRange(64, 255);
    m_sliderOpacity->setValue(t.m_nOpacity);
    m_sliderShadowOpacity->setRange(64, 255);
    m_sliderShadowOpacity->setValue(t.m_nShadowOpacity);
    // The exchanged fields take the overlay's values here and reach their controls through
    // UpdateData(false) below, while the blockers still hold.
    m_bShadow = t.m_bShadow ? 1 : 0;
    m_btnShadowColor->SetColor(FromColorRef(t.m_shadowColor));
    m_spinShadowX->SetRange(-kMaxOffset, kMaxOffset);
    m_spinShadowY->SetRange(-kMaxOffset, kMaxOffset);
    m_nShadowX = t.m_nShadowX;
    m_nShadowY = t.m_nShadowY;
    m_spinBlur->SetRange(0, kMaxBlur);
    m_nBlur = t.m_nBlur;
    m_bAntialias = t.m_bAntialias ? 1 : 0;

    UpdateData(false);
    EnableShadowControls(m_bShadow != 0);
    // Set while the blockers still hold; the guarded handlers read their edits only from here on.
    m_bInitialized = true;
    return true;
}

// Both rectangles are repainted because Update may change the overlay's size: the old area clears
// what the overlay no longer covers, and the new one shows it redrawn.
void CTextDlg::UpdateObject()
{
    QWidget* parent = parentWidget();
    CRect before;
    m_pText->GetTrueRect(&before);
    if (parent)
        parent->update(before.toQRect());
    try {
        m_pText->Update();
        // An empty status clears the message of an earlier drawing failure.
        ShowBatchStatus(QString());
    } catch (const std::exception& e) {
        // The overlay keeps its last pictures; the dialog stays usable.
        ShowBatchStatus(
            QStringLiteral("The text could not be drawn: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    CRect after;
    m_pText->GetTrueRect(&after);
    if (parent)
        parent->update(after.toQRect());
}

void CTextDlg::EnableShadowControls(bool bEnable)
{
    // The Apply check box is not in this list, so it stays usable to turn the shadow back on.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_btnShadowColor, m_sliderShadowOpacity, m_editShadowX,
                                         m_editShadowY, m_editBlur, m_spinShadowX, m_spinShadowY, m_spinBlur})
        w->setEnabled(bEnable);
}

bool CTextDlg::ReadOwnNumber(QLineEdit* edit, int minVal, int maxVal, int& value)
{
    // Trimmed, so " 5 " reads as 5.
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+"))
        return false;
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = form.match(text).hasMatch();
    // The pattern already refuses "5a" or "1.5"; toInt can still fail on digits beyond int range,
    // such as 99999999999, which gets the same message.
    const int v = ok ? text.toInt(&ok) : 0;
    if (!ok) {
        DDX_ShowMessage(QStringLiteral("Enter an integer."));
        return false;
    }
    if (v < minVal || v > maxVal) {
        DDX_ShowMessage(QStringLiteral("Enter an integer between %1 and %2.").arg(minVal).arg(maxVal));
        return false;
    }
    value = v;
    return true;
}

void CTextDlg::OnSelChangeFont()
{
    // Index -1 means no family is selected; the overlay is left as it was.
    if (m_cbFont->currentIndex() < 0)
        return;
    m_pText->m_strFace = m_cbFont->currentText();
    UpdateObject();
}

void CTextDlg::OnSelChangeSize()
{
    const int index = m_cbSize->currentIndex();
    if (index < 0)
        return;
    // The item text is one of kSizes, so "14" gives 14.
    m_pText->m_nSize = LeadingInt(m_cbSize->itemText(index));
    UpdateObject();
}

void CTextDlg::OnEditChangeSize()
{
    const QString text = m_cbSize->currentText();
    // An emptied box leaves the size in force until a number is typed.
    if (text.isEmpty())
        return;
    const int size = LeadingInt(text);
    // Above the limit the text is refused as the other checked edits refuse
    // theirs, and the box shows the size in force again: it never shows one
    // size while another is drawn. Below 7 the text is taken as unfinished.
    if (size > kMaxTypedSize) {
        // A pasted "900" over 48 puts "48" back in the box before the message is shown.
        const QString inForce = AnsiToWide(IntToString(m_pText->m_nSize));
        {
            const QSignalBlocker block(m_cbSize);
            m_cbSize->setEditText(inForce);
        }
        DDX_ShowMessage(QStringLiteral("Enter an integer between %1 and %2.").arg(1).arg(kMaxTypedSize));
        return;
    }
    // Typing 24 passes through 2, which is skipped, and then 24 is drawn; zero and negative sizes
    // are skipped too.
    if (size <= 6)
        return;
    m_pText->m_nSize = size;
    UpdateObject();
}

bool CTextDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_cbSize &&
        (watched == m_cbSize || watched == m_cbSize->lineEdit())) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys held with Control, Alt or Meta are shortcuts, not typing, and pass unjudged.
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // Only printable text is judged; Backspace, Delete and the arrows give no printable text
        // and pass.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & chord)) {
            // The text the key would make: typed over the selection, or at the cursor.
            const QLineEdit* edit = m_cbSize->lineEdit();
            QString after = edit->text();
            if (edit->hasSelectedText())
                after.replace(edit->selectionStart(), edit->selectedText().size(), typed);
            else
                after.insert(edit->cursorPosition(), typed);
            // Typing 0 after 50 makes 500, which passes; typing 0 after 60 makes 600 and is
            // refused.
            if (LeadingInt(after) > kMaxTypedSize) {
                DDX_ShowMessage(
                    QStringLiteral("Enter an integer between %1 and %2.").arg(1).arg(kMaxTypedSize));
                // Returning true eats the key, so neither the box nor its edit sees it.
                return true;
            }
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CTextDlg::OnColor()
{
    m_pText->m_color = ToColorRef(m_btnColor->GetColor());
    UpdateObject();
}

void CTextDlg::OnBold()
{
    // A checkable button has already toggled when clicked fires, so its checked state is the new
    // style.
    m_pText->m_bBold = m_btnBold->isChecked();
    UpdateObject();
}

void CTextDlg::OnItalic()
{
    m_pText->m_bItalic = m_btnItalic->isChecked();
    UpdateObject();
}

void CTextDlg::OnUnderline()
{
    m_pText->m_bUnderline = m_btnUnderline->isChecked();
    UpdateObject();
}

// The three buttons act as one choice: the chosen one is checked and the others cleared, which
// also checks a button again when the user clicks it while it is already checked.
void CTextDlg::SetAlign(int align)
{
    m_pText->m_nAlign = align;
    Check(m_btnLeft, align == 0);
    Check(m_btnCenter, align == 1);
    Check(m_btnRight, align == 2);
    UpdateObject();
}

void CTextDlg::OnAlignLeft()
{
    SetAlign(0);
}

void CTextDlg::OnAlignCenter()
{
    SetAlign(1);
}

void CTextDlg::OnAlignRight()
{
    SetAlign(2);
}

void CTextDlg::OnChangeText()
{
    // m_strText follows the editor, so a later loading exchange finds no difference and leaves the
    // editor alone.
    m_strText = EditorText();
    m_pText->m_strText = m_strText;
    UpdateObject();
}

void CTextDlg::OnShadowColor()
{
    m_pText->m_shadowColor = ToColorRef(m_btnShadowColor->GetColor());
    UpdateObject();
}

void CTextDlg::OnChangeShadowX()
{
    // Before initialization nothing is read; an edit with no number yet, or a refused one, leaves
    // the overlay's offset as it was.
    if (!m_bInitialized || !ReadOwnNumber(m_editShadowX, -kMaxOffset, kMaxOffset, m_nShadowX))
        return;
    m_pText->m_nShadowX = m_nShadowX;
    UpdateObject();
}

void CTextDlg::OnChangeShadowY()
{
    if (!m_bInitialized || !ReadOwnNumber(m_editShadowY, -kMaxOffset, kMaxOffset, m_nShadowY))
        return;
    m_pText->m_nShadowY = m_nShadowY;
    UpdateObject();
}

void CTextDlg::OnChangeBlur()
{
    if (!m_bInitialized || !ReadOwnNumber(m_editBlur, 0, kMaxBlur, m_nBlur))
        return;
    m_pText->m_nBlur = m_nBlur;
    UpdateObject();
}

void CTextDlg::OnShadow()
{
    // The int field mirrors the check box as 0 or 1, the form DDX_Check exchanges.
    m_bShadow = m_checkShadow->isChecked() ? 1 : 0;
    m_pText->m_bShadow = m_bShadow != 0;
    UpdateObject();
    EnableShadowControls(m_bShadow != 0);
}

void CTextDlg::OnAntialias()
{
    if (!m_bInitialized)
        return;
    m_bAntialias = m_checkAntialias->isChecked() ? 1 : 0;
    m_pText->m_bAntialias = m_bAntialias != 0;
    UpdateObject();
}

void CTextDlg::OnOpacity()
{
    m_pText->m_nOpacity = m_sliderOpacity->value();
    UpdateObject();
}

void CTextDlg::OnShadowOpacity()
{
    m_pText->m_nShadowOpacity = m_sliderShadowOpacity->value();
    UpdateObject();
}
