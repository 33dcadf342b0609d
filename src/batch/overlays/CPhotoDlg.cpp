/*
 * Builds the opacity dialog for a picture overlay and keeps its slider, its edit, the m_nOpacity
 * field and the overlay in step. The slider and the edit both lead into SetOpacity. SetOpacity
 * writes the field and moves the slider with its signals blocked. It then stores the value in the
 * overlay, repaints the overlay's rectangle in the parent and writes the field back to the edit
 * through the data exchange. OnInitDialog seeds the slider from m_nOpacity, so the field must be
 * set before the dialog is shown.
 */
#include "batch/overlays/CPhotoDlg.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "batch/overlays/PhotoObject.h"
#include "framework/CDataExchange.h"

namespace {

// The edit's text as the leading integer, 0 when there is none.
int LeadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    bool ok = false;
    // For "  +12ab" the span is "+12", giving 12; a lone sign, no digits or a number beyond int
    // range makes toInt fail, giving 0.
    const int value = text.mid(start, i - start).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CPhotoDlg::CPhotoDlg(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(QStringLiteral("Photo Settings"));

    // Dialog units from the dialog font, as the template is laid out in them.
    const QFontMetrics fm(font());
    // A horizontal unit is a quarter of the average character width and a vertical one an eighth
    // of the line height; with 7-pixel characters and 16-pixel lines, 189 by 87 units is 331 by
    // 174 pixels.
    const double ux = fm.averageCharWidth() / 4.0;
    const double uy = fm.height() / 8.0;
    auto du = [&](int x, int y, int w, int h) {
        return QRect(qRound(x * ux), qRound(y * uy), qRound(w * ux), qRound(h * uy));
    };
    setFixedSize(du(0, 0, 189, 87).size());

    auto* group = new QGroupBox(QStringLiteral("Opacity (64 - 255)"), this);
    group->setGeometry(du(7, 7, 175, 46));

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QString::number(IDC_SLIDER_OPACITY));
    m_slider->setGeometry(du(14, 24, 118, 15));

    m_editOpacity = new QLineEdit(this);
    m_editOpacity->setObjectName(QString::number(IDC_EDIT_OPACITY));
    m_editOpacity->setGeometry(du(138, 24, 36, 14));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(du(78, 64, 50, 14));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(du(132, 64, 50, 14));

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_slider, &QSlider::valueChanged, this, &CPhotoDlg::OnHScroll);
    connect(m_editOpacity, &QLineEdit::textChanged, this, &CPhotoDlg::OnChangeOpacity);
}

void CPhotoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_editOpacity, m_nOpacity);
    DDV_MinMaxInt(pDX, m_nOpacity, kMinOpacity, kMaxOpacity);
}

bool CPhotoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Blocked so that setting the range and value does not run OnHScroll, which would write the
    // overlay and repaint before the dialog is shown.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(kMinOpacity, kMaxOpacity);
    m_slider->setValue(m_nOpacity);
    return true;
}

void CPhotoDlg::OnHScroll(int position)
{
    SetOpacity(position);
}

void CPhotoDlg::OnChangeOpacity()
{
    const int v = LeadingInteger(m_editOpacity->text());
    // Only values within the slider's range are taken; anything else, such as a half-typed "6",
    // leaves the field and overlay as they were, and the range check in DoDataExchange reports it.
    if (v >= m_slider->minimum() && v <= m_slider->maximum())
        SetOpacity(v);
}

void CPhotoDlg::SetOpacity(int v)
{
    m_nOpacity = v;
    {
        // Blocked so that moving the slider here does not come back into SetOpacity through
        // OnHScroll.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(v);
    }
    if (m_pObject) {
        // Values from the slider or the checked edit lie within 64 to 255, which the byte holds.
        m_pObject->m_nOpacity = static_cast<std::uint8_t>(v);
        if (QWidget* owner = parentWidget()) {
            CRect area;
            // The overlay's rectangle is repainted in the parent, so the new opacity shows at
            // once.
            m_pObject->GetTrueRect(&area);
            owner->update(area.toQRect());
        }
    }
    // Writes the field back to the edit, so a slider move shows its number there.
    UpdateData(false);
}
