/*
 * Builds and drives the eight rows of the object tab. Each row's check box switches one document
 * overlay on or off, and every row has a button that moves the overlay back by its anchor; the
 * four picture rows also get a browse button that loads a new picture file. Handlers fetch the
 * overlay through Object from the global document, change it, mark the document modified and send
 * hints to all views. Refresh and OnObjectHidden only bring the controls in line with the
 * document, with signals blocked. Rows count from 1; every array is indexed by row - 1.
 */
#include "batch/ObjectPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "batch/BatchHint.h"
#include "batch/BatchResources.h"
#include "batch/BatchStatus.h"
#include "batch/CTolvaneDoc.h"
#include "batch/CTolvaneView.h"
#include "batch/overlays/PhotoObject.h"
#include "batch/overlays/TextObject.h"
#include "common/StringHelpers.h"
#include "framework/DialogUnits.h"
#include "framework/FileDialog.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

namespace {

// Row r: check box, edit and reset button ids and the rows' places.
constexpr UINT kCheckIds[] = {21011, 21012, 21013, 21014, 21015, 21016, 21017, 21018};
constexpr UINT kEditIds[] = {21019, 21020, 21021, 21022, 21023, 21026, 21025, 21024};
constexpr UINT kResetIds[] = {21065, 21066, 21067, 21068, 21069, 21070, 21071, 21072};
// Dialog units, one entry per row; each row's edit sits 10 units below its check box.
constexpr int kCheckY[] = {7, 33, 59, 85, 117, 142, 168, 193};
constexpr int kEditY[] = {17, 43, 69, 95, 127, 152, 178, 203};

} // namespace

ObjectPage::ObjectPage(QWidget* parent) : CDialog(parent)
{
    setObjectName(QString::number(IDD_BATCH_OBJECT_PAGE));
    setWindowFlags(Qt::Widget);
    const QFont font = DialogUnits::DialogFont();
    setFont(font);
    const DialogUnits du(font);
    resize(du.Size(130, 245));

    // Rows 1..4 are pictures captioned Photo 1..4; rows 5..8 are texts captioned Text 1..4, so row
    // 6 reads Text 2.
    for (int i = 0; i < kRows; ++i) {
        const int row = i + 1;
        const bool photo = i < kPhotoRows;
        const QString caption =
            photo ? QStringLiteral("Photo %1").arg(row) : QStringLiteral("Text %1").arg(row - 4);
        m_checks[i] = du.Place(WithControlId(new QCheckBox(caption, this), kCheckIds[i]), 7, kCheckY[i],
                               photo ? 41 : 37, 10);
        m_edits[i] = WithControlId(new QLineEdit(this), kEditIds[i]);
        m_edits[i]->setReadOnly(true);
        m_btnResetAnchor[i] =
            du.Place(WithControlId(new QPushButton(this), kResetIds[i]), 108, kEditY[i], 15, 14);
        // Reset buttons start disabled and are switched on with the row's overlay by a check or by
        // Refresh.
        m_btnResetAnchor[i]->setEnabled(false);
        if (photo) {
            // The browse edit: the edit with its browse button at its right end.
            const QRect r = du.Rect(7, kEditY[i], 99, 14);
            // The browse button is square, as wide as the edit is high. The edit shrinks by that
            // width so the two fill the 99-unit rectangle, and because right() is inclusive the
            // button starts at right() - width + 1.
            const int buttonWidth = r.height();
            m_edits[i]->setGeometry(r.adjusted(0, 0, -buttonWidth, 0));
            m_browse[i] = new QToolButton(this);
            m_browse[i]->setText(QStringLiteral("..."));
            m_browse[i]->setGeometry(r.right() - buttonWidth + 1, r.top(), buttonWidth, r.height());
            // The browse pair starts disabled like the reset button until the row's overlay is
            // enabled.
            EnableBrowse(row, false);
            connect(m_browse[i], &QToolButton::clicked, this, [this, row] { OnBrowse(row); });
            connect(m_checks[i], &QCheckBox::clicked, this, [this, row] { EnablePhoto(row); });
        } else {
            du.Place(m_edits[i], 7, kEditY[i], 99, 14);
            connect(m_checks[i], &QCheckBox::clicked, this, [this, row] { EnableText(row); });
        }
        connect(m_btnResetAnchor[i], &QPushButton::clicked, this, [this, row] { OnResetAnchor(row); });
    }
}

ObjectPage::~ObjectPage() = default;

bool ObjectPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Every reset button gets the same 16-pixel icon and tooltip once the base dialog is
    // initialised.
    for (QPushButton* button : m_btnResetAnchor) {
        button->setIcon(LoadBatchIcon(IDI_RESET_ANCHOR));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QStringLiteral("Reset Anchor"));
    }
    return true;
}

QString ObjectPage::RowText(const QString& text)
{
    QString shown = text;
    // The \r\n pair is replaced first so a Windows break gives one blank, not two; lone \r and \n
    // then become one blank each. Example: "a\r\nb\nc" gives "a b c".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(u'\r', u' ');
    shown.replace(u'\n', u' ');
    return shown;
}

IObject* ObjectPage::Object(int row) const
{
    // Null without a document or for a row outside 1..kRows, and every caller checks for null; row
    // r maps to overlay r - 1.
    if (!g_pBatchDoc || row < 1 || row > kRows)
        return nullptr;
    return g_pBatchDoc->m_objects[static_cast<std::size_t>(row - 1)].get();
}

void ObjectPage::SetEditText(int row, const QString& text)
{
    // Callers pass rows 1..kRows unchecked. An equal text leaves the edit untouched, and the
    // blocker keeps setText from emitting textChanged.
    QLineEdit* edit = m_edits[row - 1];
    if (edit->text() == text)
        return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

void ObjectPage::EnableBrowse(int row, bool enabled)
{
    m_edits[row - 1]->setEnabled(enabled);
    // Only photo rows come here, since m_browse holds kPhotoRows entries.
    if (QToolButton* browse = m_browse[row - 1])
        browse->setEnabled(enabled);
}

void ObjectPage::EnablePhoto(int row)
{
    IObject* object = Object(row);
    if (!object)
        return;
    // The clicked signal comes after the box has toggled, so isChecked is the new state.
    const bool on = m_checks[row - 1]->isChecked();
    object->m_bEnabled = on;
    EnableBrowse(row, on);
    m_btnResetAnchor[row - 1]->setEnabled(on);
    g_pBatchDoc->UpdateAllViews(nullptr, on ? BATCH_HINT_OBJECT_SHOWN : BATCH_HINT_OBJECT_HIDDEN,
                                ObjectHint(object));
    g_pBatchDoc->SetModifiedFlag(true);
}

void ObjectPage::EnableText(int row)
{
    // dynamic_cast yields null for any overlay that is not a TextObject, so such a row does
    // nothing.
    auto* text = dynamic_cast<TextObject*>(Object(row));
    if (!text)
        return;
    const bool on = m_checks[row - 1]->isChecked();
    m_btnResetAnchor[row - 1]->setEnabled(on);
    text->m_bEnabled = on;
    g_pBatchDoc->UpdateAllViews(nullptr, on ? BATCH_HINT_OBJECT_SHOWN : BATCH_HINT_OBJECT_HIDDEN,
                                ObjectHint(text));
    g_pBatchDoc->SetModifiedFlag(true);
    // When switched off the edit is emptied; when on it shows the text with breaks as blanks.
    SetEditText(row, on ? RowText(text->m_strText) : QString());
}

void ObjectPage::OnBrowse(int row)
{
    // Text rows and rows without an overlay have nothing to browse.
    if (row < 1 || row > kPhotoRows || !Object(row))
        return;
    FileDialogRequest request;
    request.open = true;
    request.fileMustExist = true;
    request.filters = {{QStringLiteral("All Files (*.*)"), {QStringLiteral("*")}}};
    request.parent = this;
    const std::optional<FileDialogResult> result = RunFileDialog(request);
    // A cancelled dialog gives no result or an empty path, and nothing changes.
    if (result && !result->path.isEmpty())
        LoadPhoto(row, result->path);
}

namespace {

// A fault the status bar shows now is shown again once each preview build in
// progress has delivered: a build's result takes the status bar for its own
// message, and having none clears it.
void RepeatStatusAfterPreview(const QString& text)
{
    if (!g_pBatchDoc)
        return;
    for (CView* view : g_pBatchDoc->GetViews()) {
        auto* preview = qobject_cast<CTolvaneView*>(view);
        // Only views building right now get a connection; Qt::SingleShotConnection drops it after
        // the first PreviewSettled, so the message returns once per build. The text is copied into
        // the lambda.
        if (preview && preview->IsBuilding())
            QObject::connect(
                preview, &CTolvaneView::PreviewSettled, preview, [text] { ShowBatchStatus(text); },
                Qt::SingleShotConnection);
    }
}

} // namespace

void ObjectPage::LoadPhoto(int row, const QString& path)
{
    auto* photo = dynamic_cast<PhotoObject*>(Object(row));
    if (!photo || row > kPhotoRows)
        return;
    // Should the picture's data not decode, the overlay takes its old picture
    // back and the document its flag; the status bar keeps saying why.
    const bool wasModified = g_pBatchDoc->IsModified();
    // The refusal callback captures everything by value and checks the page through QPointer, so
    // it holds no reference into this call.
    const QPointer<ObjectPage> page(this);
    const auto refused = [page, row, path, wasModified] {
        if (!page || !g_pBatchDoc)
            return;
        // The flag is restored to its value from before the load, undoing the modified mark made
        // on success.
        g_pBatchDoc->SetModifiedFlag(wasModified);
        page->ShowPhotoFile(row);
        RepeatStatusAfterPreview(QStringLiteral("Cannot read %1.").arg(path));
    };
    // On acceptance the status bar clears, the document is marked modified, the edit names the new
    // file and every view rebuilds its preview.
    if (photo->LoadImage(WideToAnsi(path), refused)) {
        ShowBatchStatus(QString());
        g_pBatchDoc->SetModifiedFlag(true);
        ShowPhotoFile(row);
        g_pBatchDoc->UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
    } else {
        // The row names the picture the overlay still holds.
        const QString why = QStringLiteral("Cannot read %1.").arg(path);
        ShowBatchStatus(why);
        // The edit is refilled from the overlay's own path. The status is shown now and shown
        // again after any build in progress, whose result would otherwise clear it.
        ShowPhotoFile(row);
        g_pBatchDoc->UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
        RepeatStatusAfterPreview(why);
    }
}

void ObjectPage::ShowPhotoFile(int row)
{
    const auto* photo = dynamic_cast<const PhotoObject*>(Object(row));
    if (!photo || row > kPhotoRows)
        return;
    // Only the file name part of the overlay's path is kept and shown.
    m_strPhotoFile[row - 1] = FileNameOf(AnsiToWide(photo->m_strPath));
    SetEditText(row, m_strPhotoFile[row - 1]);
}

void ObjectPage::OnResetAnchor(int row)
{
    IObject* object = Object(row);
    if (!object)
        return;
    // Example: anchor (5, -3) moves the rect by (-5, 3) and sets the anchor to (0, 0). A zero
    // anchor leaves the rect and the modified flag as they are, but the preview still refreshes.
    const CPoint anchor = object->m_ptAnchor;
    object->m_rect.OffsetRect(-anchor.x, -anchor.y);
    object->m_ptAnchor = CPoint(0, 0);
    if (anchor != CPoint(0, 0))
        g_pBatchDoc->SetModifiedFlag(true);
    g_pBatchDoc->UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
}

void ObjectPage::OnObjectHidden(IObject* object)
{
    if (!g_pBatchDoc || !object)
        return;
    // Only overlays 0..kRows-1 are compared by pointer; any other overlay matches no row and is
    // ignored. The row's edit text is left as it is.
    for (int i = 0; i < kRows; ++i) {
        if (g_pBatchDoc->m_objects[static_cast<std::size_t>(i)].get() != object)
            continue;
        const QSignalBlocker block(m_checks[i]);
        m_checks[i]->setChecked(false);
        if (i < kPhotoRows)
            EnableBrowse(i + 1, false);
        m_btnResetAnchor[i]->setEnabled(false);
        return;
    }
}

void ObjectPage::Refresh()
{
    if (!g_pBatchDoc)
        return;
    for (int i = 0; i < kRows; ++i) {
        const int row = i + 1;
        IObject* object = Object(row);
        if (!object)
            continue;
        // Checks follow each overlay's m_bEnabled, and the blocker keeps the change from emitting
        // signals.
        const bool on = object->m_bEnabled;
        {
            const QSignalBlocker block(m_checks[i]);
            m_checks[i]->setChecked(on);
        }
        if (i < kPhotoRows) {
            const auto* photo = dynamic_cast<PhotoObject*>(object);
            // Empty when switched off or when the overlay is not a PhotoObject; otherwise the file
            // name of its path.
            m_strPhotoFile[i] = on && photo ? FileNameOf(AnsiToWide(photo->m_strPath)) : QString();
            SetEditText(row, m_strPhotoFile[i]);
            EnableBrowse(row, on);
        } else {
            const auto* text = dynamic_cast<TextObject*>(object);
            SetEditText(row, on && text ? RowText(text->m_strText) : QString());
            // Text rows have no browse button, so their edit is enabled directly.
            m_edits[i]->setEnabled(on);
        }
        m_btnResetAnchor[i]->setEnabled(on);
    }
}
