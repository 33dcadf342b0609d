/*
 * Lets the user choose the output format and quality of a conversion. OnInitDialog fills the combo
 * with only those table entries whose extension the picture writer reports it can write, sorts
 * them, preselects jpg and limits the up-down to 1..100. The quality edit is exchanged with
 * m_nQuality in DoDataExchange. A user's pick in the combo runs OnSelChangeFormat, which enables
 * the quality controls for jpg and png alone. OK copies the chosen extension into m_strExt before
 * the base class handles OK.
 */
#include "batch/CDlgSaveFormat.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include "batch/UpDownButton.h"
#include "common/PictureWriter.h"
#include "framework/CDataExchange.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// 242 x 77 dialog units of an 8-point dialog font.
constexpr int kDialogWidth = 363;
constexpr int kDialogHeight = 125;

// In the order they are added; the list shows them sorted.
const char* const kFormats[] = {
    "bmp  | Microsoft Windows bitmap",
    "dcx  | ZSoft Paintbrush image",
    "dib  | Microsoft Windows Device Independent Bitmap",
    "dpx  | SMPTE Digital Moving Picture Exchange 2.0 ",
    "exr  | High dynamic-range (HDR) file format",
    "frx  | FlashPix Format",
    "gif  | CompuServe Graphics Interchange Format",
    "jpg  | Joint Photographic Experts Group JFIF format",
    "jp2  | JPEG-2000 JP2 File Format",
    "jpt  | JPEG-2000 Code Stream",
    "j2c  | JPEG-2000 Code Stream",
    "j2k  | JPEG-2000 Code Stream",
    "mng  | Multiple-image Network Graphic",
    "pcd  | Photo CD",
    "pcx  | ZSoft IBM PC Paintbrush file",
    "png  | Portable Network Graphics",
    "png24| Portable Network Graphics 24-bit RGB",
    "png32| Portable Network Graphics 32-bit RGB",
    "pdf  | Portable Document Format",
    "psd  | Adobe Photoshop bitmap file",
    "pict | Apple Macintosh QuickDraw/PICT file",
    "sun  | SUN Rasterfile",
    "svg  | Scalable Vector Graphic",
    "tga  | Truevision Targa image",
    "tif  | Tagged Image File Format",
    "txt  | Raw text file",
    "ttf  | TrueType font file",
    "wbmp | Wireless bitmap",
    "wbm  | X Windows system bitmap, black and white ",
    "webp | Weppy image format",
};

// The extension an entry yields: its first five characters without trailing
// blanks.
QString EntryExtension(const QString& text)
{
    // For example, "png24| Portable..." gives "png24" unchanged, while "jpg  | Joint..." gives
    // "jpg  " and loses its two blanks.
    QString ext = text.left(5);
    // The empty check ends the loop on an entry made only of blanks, which yields an empty
    // extension.
    while (!ext.isEmpty() && ext.back().isSpace())
        ext.chop(1);
    return ext;
}

} // namespace

CDlgSaveFormat::CDlgSaveFormat(QWidget* parent)
    : CDialogEx(parent), m_cbFormat(WithControlId(new QComboBox(this), IDC_COMBO_FORMAT)),
      m_spinQuality(WithControlId(new UpDownButton(this), IDC_SPIN_QUALITY)),
      m_editQuality(WithControlId(new QLineEdit(this), IDC_EDIT_QUALITY))
{
    setWindowTitle(QStringLiteral("Save"));
    setFixedSize(kDialogWidth, kDialogHeight);

    // The up-down is bound to the edit and given the edit's height, so the pair reads as one
    // control.
    m_spinQuality->SetBuddy(m_editQuality);
    m_spinQuality->setFixedHeight(m_editQuality->sizeHint().height());
    m_editQuality->setFixedWidth(60);
    m_cbFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* formatLabel = new QLabel(QStringLiteral("Image Format"), this);
    formatLabel->setBuddy(m_cbFormat);
    auto* qualityLabel = new QLabel(QStringLiteral("Quality"), this);
    qualityLabel->setBuddy(m_editQuality);
    auto* quality = new QHBoxLayout;
    quality->setSpacing(0);
    quality->addWidget(m_editQuality);
    quality->addWidget(m_spinQuality);
    quality->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(formatLabel, 0, 0);
    grid->addWidget(m_cbFormat, 0, 1);
    grid->addWidget(qualityLabel, 1, 0);
    grid->addLayout(quality, 1, 1);
    grid->setColumnStretch(1, 1);

    // OK and Cancel are stacked at the right of the grid, and OK is the default button for Enter.
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSaveFormat::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSaveFormat::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);

    // A change made by the user; setting the selection in code sends nothing.
    connect(m_cbFormat, &QComboBox::activated, this, [this] { OnSelChangeFormat(); });
}

CDlgSaveFormat::~CDlgSaveFormat() = default;

void CDlgSaveFormat::DoDataExchange(CDataExchange* pDX)
{
    // This is the only exchanged value; the format leaves the dialog through m_strExt instead.
    DDX_Text(pDX, m_editQuality, m_nQuality);
}

bool CDlgSaveFormat::OnInitDialog()
{
    // The base initialisation runs first; the combo is filled only after it.
    CDialogEx::OnInitDialog();
    // Only what this library can write: any other choice would fail every
    // file of the run.
    QStringList texts;
    for (const char* text : kFormats) {
        const QString entry = QString::fromLatin1(text);
        // The writer is asked by extension, so "png24" and "png32" are each checked on their own.
        if (CanWriteExtension(EntryExtension(entry).toStdString()))
            texts << entry;
    }
    // With code-unit order, "j2c" comes before "jp2" because '2' is below 'p'. "png  " comes
    // before "png24" because a blank is below '2'.
    std::sort(texts.begin(), texts.end()); // the list control's order: plain character codes
    // The blocker stays alive until the function returns. Clearing, filling and selecting the
    // combo therefore emit none of its signals.
    const QSignalBlocker block(m_cbFormat);
    m_cbFormat->clear();
    m_cbFormat->addItems(texts);
    // Found by its extension: the entries before it depend on the library.
    const auto jpg = std::find_if(texts.cbegin(), texts.cend(), [](const QString& text) {
        return EntryExtension(text) == QLatin1String("jpg");
    });
    // With no writable format the list is empty, and SelectedExtension later returns an empty
    // string.
    m_cbFormat->setCurrentIndex(jpg == texts.cend() ? 0 : int(jpg - texts.cbegin()));
    m_spinQuality->SetRange(1, 100);
    // The drop-down shows the whole descriptions, wider than the field.
    m_cbFormat->view()->setMinimumWidth(m_cbFormat->view()->sizeHintForColumn(0) + 24);
    return true;
}

QString CDlgSaveFormat::SelectedExtension() const
{
    return EntryExtension(m_cbFormat->currentText());
}

void CDlgSaveFormat::OnSelChangeFormat()
{
    const QString ext = SelectedExtension();
    // The comparison is exact, so "png24" and "png32" leave the quality controls disabled.
    const bool quality = ext == QLatin1String("jpg") || ext == QLatin1String("png");
    m_editQuality->setEnabled(quality);
    m_spinQuality->setEnabled(quality);
}

void CDlgSaveFormat::OnOK()
{
    // The extension is read before the base OK runs, without a leading dot.
    m_strExt = SelectedExtension();
    CDialogEx::OnOK();
}
