/*
 * Builds the batch form's home tab and keeps three filters of the batch document in step with it:
 * Scale (resize and interpolation), Frame (chosen from a list of previews) and Margin (on or off,
 * edited in a dialog). OnInitDialog fills the fixed lists and starts a worker that runs
 * LoadFrameThumbnails and pushes each record into m_frameQueue; customEvent, on the interface
 * thread, drains the queue on kFrameReadyEvent and appends combo entry and path in the same order,
 * and the end marker makes the page ready and selects the document's frame. User handlers write
 * into a filter, then Changed marks the document modified and refreshes the preview; Refresh sets
 * the controls from the filters with signals blocked. A typed custom size applies only after a
 * two-second pause, through OnTimer.
 */
#include "batch/HomePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <Magick++.h>

#include "batch/BatchHint.h"
#include "batch/BatchStatus.h"
#include "batch/CMarginDlg.h"
#include "batch/CTolvaneDoc.h"
#include "batch/ColorButton.h"
#include "batch/filters/FrameFilter.h"
#include "batch/filters/MarginFilter.h"
#include "batch/filters/ScaleFilter.h"
#include "collage/FrameFiles.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/ImageLibraryLimits.h"
#include "framework/ImageLibraryStop.h"
#include "framework/WindowId.h"
#include "framework/WorkerHook.h"
#include "res/ResourceIds.h"

using Magick::Quantum;

// Registered once at start-up, so the page can tell the loader's event from any other custom
// event.
const QEvent::Type HomePage::kFrameReadyEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

// Shared by every page; the loader reads it once when it starts, and SetFrameHookForTesting swaps
// it and hands back the previous one.
WorkerHook<HomePage::FrameHook> g_frameHook;

constexpr UINT IDC_COMBO_RESIZE = 21028;
constexpr UINT IDC_COMBO_INTERPOLATION = 21029;
constexpr UINT IDC_EDIT_WIDTH = 21030;
constexpr UINT IDC_EDIT_HEIGHT = 21031;
constexpr UINT IDC_COMBO_FRAME = 21032;
constexpr UINT IDC_EDIT_FRAME_NAME = 21033;
constexpr UINT IDC_CHECK_MARGIN = 21034;
constexpr UINT IDC_TEXT_MARGIN = 21035;
constexpr UINT IDC_TEXT_ROUND = 21036;
constexpr UINT IDC_BUTTON_MODIFY = 21025;

// Resize entry i maps to kPercents[i - 1]: entry 3, "50% of original", gives 50. Entry 0 is the
// original size and entry 7 (kCustomEntry) the typed size.
const int kPercents[] = {25, 33, 50, 75, 150, 200}; // entries 1..6

// The image of the "No Frame" row and of any frame whose preview could not be built.
QImage GrayThumbnail()
{
    QImage image(HomePage::kThumbWidth, HomePage::kThumbHeight, QImage::Format_ARGB32);
    image.fill(QColor(211, 211, 211));
    return image;
}

// Null when there is no document, no filter of that name, or a filter of another type.
template <typename F> F* Find(const char* name)
{
    return g_pBatchDoc ? dynamic_cast<F*>(g_pBatchDoc->FindFilter(name)) : nullptr;
}

} // namespace

// The queue is tied to this page and to kFrameReadyEvent, the event customEvent drains it on.
HomePage::HomePage(QWidget* parent) : CDialog(parent), m_frameQueue(this, kFrameReadyEvent)
{
    setObjectName(QString::number(IDD_BATCH_HOME_PAGE));
    setWindowFlags(Qt::Widget);
    const QFont font = DialogUnits::DialogFont();
    setFont(font);
    const DialogUnits du(font);
    resize(du.Size(130, 220));

    m_comboFrame = du.Place(WithControlId(new QComboBox(this), IDC_COMBO_FRAME), 7, 7, 116, 26);
    m_comboFrame->setIconSize(QSize(kThumbWidth, kThumbHeight));
    m_editFrameName = du.Place(WithControlId(new QLineEdit(this), IDC_EDIT_FRAME_NAME), 7, 36, 116, 14);
    m_editFrameName->setEnabled(false);
    auto* line1 = du.Place(new QFrame(this), 7, 60, 116, 1);
    line1->setFrameShape(QFrame::HLine);
    auto* resizeLabel = du.Place(new QLabel(QStringLiteral("Resize"), this), 101, 67, 22, 8);
    resizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_comboResize = du.Place(WithControlId(new QComboBox(this), IDC_COMBO_RESIZE), 7, 77, 116, 14);
    du.Place(new QLabel(QStringLiteral("Width"), this), 9, 97, 20, 8);
    m_editWidth = du.Place(WithControlId(new QLineEdit(this), IDC_EDIT_WIDTH), 29, 94, 31, 14);
    du.Place(new QLabel(QStringLiteral("Height"), this), 69, 97, 22, 8);
    m_editHeight = du.Place(WithControlId(new QLineEdit(this), IDC_EDIT_HEIGHT), 92, 94, 31, 14);
    m_editWidth->setEnabled(false);
    m_editHeight->setEnabled(false);
    du.Place(new QLabel(QStringLiteral("Interpolation"), this), 81, 116, 42, 8);
    m_comboInterpolation =
        du.Place(WithControlId(new QComboBox(this), IDC_COMBO_INTERPOLATION), 29, 127, 94, 14);
    auto* line2 = du.Place(new QFrame(this), 8, 150, 115, 1);
    line2->setFrameShape(QFrame::HLine);
    m_checkMargin = du.Place(
        WithControlId(new QCheckBox(QStringLiteral("Apply Margin && Round"), this), IDC_CHECK_MARGIN), 36,
        157, 87, 10);
    m_checkMargin->setLayoutDirection(Qt::RightToLeft); // text on the left
    m_labelMargin = du.Place(WithControlId(new QLabel(this), IDC_TEXT_MARGIN), 7, 170, 116, 8);
    m_labelRound = du.Place(WithControlId(new QLabel(this), IDC_TEXT_ROUND), 7, 180, 116, 8);
    m_labelMargin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelRound->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_btnModify = du.Place(WithControlId(new QPushButton(QStringLiteral("Modify"), this), IDC_BUTTON_MODIFY),
                           73, 192, 50, 14);
    // Hidden until Refresh or the margin check finds the Margin filter on.
    ShowMarginControls(false);

    // Single shot, restarted by every keystroke in the size fields, so OnTimer runs once, two
    // seconds after typing stops.
    m_timer.setSingleShot(true);
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(m_comboResize, &QComboBox::activated, this, [this] { OnSelChangeResize(); });
    connect(m_comboInterpolation, &QComboBox::activated, this, [this] { OnSelChangeInterpolation(); });
    connect(m_comboFrame, &QComboBox::activated, this, [this] { OnSelChangeFrame(); });
    // textEdited fires for typing only, not for setText, so Refresh filling the fields never
    // starts the timer.
    connect(m_editWidth, &QLineEdit::textEdited, this, [this] { OnChangeSize(); });
    connect(m_editHeight, &QLineEdit::textEdited, this, [this] { OnChangeSize(); });
    connect(m_checkMargin, &QCheckBox::clicked, this, [this] { OnApplyMargin(); });
    connect(m_btnModify, &QPushButton::clicked, this, [this] { OnModifyMargin(); });
}

// Stopping in the body ends the loader before any member goes, since its task uses this page and
// m_frameQueue.
HomePage::~HomePage()
{
    m_frameQueue.Stop();
}

void HomePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_editWidth, m_nCustomWidth);
    DDX_Text(pDX, m_editHeight, m_nCustomHeight);
    DDX_Text(pDX, m_editFrameName, m_strFrameName);
    DDX_Text(pDX, m_labelMargin, m_strMarginText);
    DDX_Text(pDX, m_labelRound, m_strRoundText);
}

bool HomePage::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QSignalBlocker blockResize(m_comboResize);
    const QSignalBlocker blockInterpolation(m_comboInterpolation);
    // The order is fixed: index 0 turns scaling off, 1 to 6 follow kPercents, and 7 must stay
    // kCustomEntry.
    m_comboResize->addItems({QStringLiteral("Original Size"), QStringLiteral("25% of original"),
                             QStringLiteral("33% of original"), QStringLiteral("50% of original"),
                             QStringLiteral("75% of original"), QStringLiteral("150% of original"),
                             QStringLiteral("200% of original"), QStringLiteral("Custom")});
    // The index is stored as the Scale filter's interpolation, 0 to 2; the default of 2 here
    // touches the filter only once the user picks an entry.
    m_comboInterpolation->addItems(
        {QStringLiteral("Nearest Neighbor"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic")});
    m_comboResize->setCurrentIndex(0);
    m_comboInterpolation->setCurrentIndex(2);
    // Started after the fixed lists exist; until its end marker arrives the page is not ready and
    // the frame combo grows as records come in.
    StartFrameLoader();
    return true;
}

HomePage::FrameHook HomePage::SetFrameHookForTesting(FrameHook hook)
{
    return g_frameHook.Exchange(std::move(hook));
}

// A "No Frame" row with path "None" comes first, so row k of the list and m_framePaths[k] match.
// Each file gets a fresh Frame filter: a definition that will not parse is skipped with no row,
// while a preview that fails keeps its row in gray. The stop request is checked before each file.
std::vector<FrameListRecord> HomePage::LoadFrameThumbnails(const std::function<bool()>& stopRequested,
                                                           const std::function<void(const QString&)>& beforeFile)
{
    std::vector<FrameListRecord> records;
    const QStringList files = FindFrameFiles();
    if (files.isEmpty())
        return records;
    records.push_back({QStringLiteral("No Frame"), GrayThumbnail(), QStringLiteral("None")});
    for (const QString& path : files) {
        if (stopRequested && stopRequested())
            break;
        if (beforeFile)
            beforeFile(path);
        std::unique_ptr<Filter> made = CreateFilter("Frame");
        auto* frame = dynamic_cast<FrameFilter*>(made.get());
        if (!frame || !frame->ParseFrameDefinition(WideToAnsi(path)))
            continue;
        QImage thumbnail;
        try {
            // The frame is drawn on a light gray canvas of its own image size, at least 64 on each
            // side: a 40 by 300 definition gives 64x300. The "!" forces the exact size, ignoring
            // aspect, here and in the zoom to 36x39.
            Magick::Image canvas(Magick::Geometry(FormatString("%dx%d!", std::max(frame->imageWidth, 64),
                                                               std::max(frame->imageHeight, 64))),
                                 Magick::Color("lightgray"));
            canvas.classType(Magick::DirectClass);
            frame->m_bEnabled = true;
            frame->Apply(canvas);
            canvas.zoom(Magick::Geometry(FormatString("%dx%d!", kThumbWidth, kThumbHeight)));
            // Raw bytes keep the library's opacity in the fourth byte: the
            // opaque preview is read as RGB32.
            thumbnail = ImageToHBitmap(canvas, false);
            if (!thumbnail.isNull())
                thumbnail.reinterpretAsFormat(QImage::Format_RGB32);
        } catch (const std::exception&) {
            thumbnail = QImage();
        }
        // Stopped work may end early without an error: nothing of it is kept.
        if (ImageLibraryStop::Requested())
            break;
        // A preview that failed keeps its row, plain light gray.
        if (thumbnail.isNull() || thumbnail.size() != QSize(kThumbWidth, kThumbHeight))
            thumbnail = GrayThumbnail();
        records.push_back({AnsiToWide(frame->title), thumbnail, path});
    }
    return records;
}

void HomePage::StartFrameLoader()
{
    m_bReady = false;
    setCursor(Qt::WaitCursor);
    // The task runs on the worker thread and reaches the page only through m_frameQueue.
    m_frameQueue.Start([this] {
        // Small pictures: a team of threads costs more than it gives.
        ImageLibraryLimits::SetThreadLimit(1);
        // A page that goes ends the preview in progress too.
        const ImageLibraryStop::Scope scope(m_frameQueue.StopFlag());
        std::vector<FrameListRecord> records =
            LoadFrameThumbnails([this] { return m_frameQueue.StopRequested(); }, g_frameHook.Get());
        // Records go over one by one; a stop between them drops the rest and the end marker.
        for (FrameListRecord& record : records) {
            if (m_frameQueue.StopRequested())
                return;
            m_frameQueue.Push(std::make_unique<FrameListRecord>(std::move(record)));
        }
        // Pushed also when no frames were found, so the page still becomes ready and emits
        // FramesLoaded.
        auto end = std::make_unique<FrameListRecord>();
        end->last = true;
        m_frameQueue.Push(std::move(end));
    });
}

// One event may bring several records. Each row adds a combo entry and its path together, keeping
// index k of the combo and m_framePaths[k] in step; the end marker adds no row.
void HomePage::customEvent(QEvent* event)
{
    if (event->type() != kFrameReadyEvent) {
        CDialog::customEvent(event);
        return;
    }
    bool finished = false;
    for (auto& record : m_frameQueue.TakeAll()) {
        if (record->last) {
            finished = true;
            continue;
        }
        const QSignalBlocker block(m_comboFrame);
        m_comboFrame->addItem(QIcon(QPixmap::fromImage(record->image)), record->title);
        m_framePaths.push_back(record->path);
    }
    // Only now do all paths exist, so the document's frame can be found in the list.
    if (finished) {
        m_bReady = true;
        unsetCursor();
        SelectFrameOfDocument();
        emit FramesLoaded();
    }
}

// The field is rewritten only when its text differs, with its signals blocked.
void HomePage::SetFrameName(const QString& name)
{
    m_strFrameName = name;
    if (m_editFrameName->text() != name) {
        const QSignalBlocker block(m_editFrameName);
        m_editFrameName->setText(name);
    }
}

// The search starts at 1 to skip the "No Frame" row. A definition path not in the list, or a list
// still loading, leaves the combo with no selection while the name field still shows the file
// name.
void HomePage::SelectFrameOfDocument()
{
    FrameFilter* frame = Find<FrameFilter>("Frame");
    if (!frame)
        return;
    const QSignalBlocker block(m_comboFrame);
    // The frame in force: none while the filter is off or holds no definition.
    if (!frame->m_bEnabled || frame->definitionPath.empty()) {
        // An empty combo cannot select "No Frame", so it gets -1 instead.
        m_comboFrame->setCurrentIndex(m_comboFrame->count() > 0 ? 0 : -1);
        SetFrameName(QString());
        return;
    }
    const QString path = AnsiToWide(frame->definitionPath);
    int found = -1;
    for (std::size_t i = 1; i < m_framePaths.size(); ++i) {
        if (m_framePaths[i] == path) {
            found = static_cast<int>(i);
            break;
        }
    }
    m_comboFrame->setCurrentIndex(found);
    SetFrameName(FileNameOf(path));
}

void HomePage::SetEditsEnabled(bool enabled)
{
    m_editWidth->setEnabled(enabled);
    m_editHeight->setEnabled(enabled);
}

void HomePage::ShowMarginControls(bool shown)
{
    m_labelMargin->setVisible(shown);
    m_labelRound->setVisible(shown);
    m_btnModify->setVisible(shown);
}

void HomePage::Changed()
{
    g_pBatchDoc->SetModifiedFlag(true);
    g_pBatchDoc->UpdateAllViews(nullptr, BATCH_HINT_REFRESH_PREVIEW);
}

// Resize entry from the Scale filter: off gives 0, a percent below 1 means a typed size and gives
// Custom, a listed percent gives its entry (50 finds i = 2 and entry 3), and any other percent
// leaves -1, no selection.
void HomePage::Refresh()
{
    if (!g_pBatchDoc)
        return;
    SelectFrameOfDocument();

    if (ScaleFilter* scale = Find<ScaleFilter>("Scale")) {
        int entry = -1;
        if (!scale->m_bEnabled) {
            entry = 0;
        } else if (scale->m_nPercent < 1) {
            entry = kCustomEntry;
        } else {
            for (int i = 0; i < 6; ++i) {
                if (kPercents[i] == scale->m_nPercent)
                    entry = i + 1;
            }
        }
        {
            const QSignalBlocker blockResize(m_comboResize);
            const QSignalBlocker blockInterpolation(m_comboInterpolation);
            m_comboResize->setCurrentIndex(entry);
            const int interpolation = scale->m_nInterpolation;
            m_comboInterpolation->setCurrentIndex(interpolation >= 0 && interpolation <= 2 ? interpolation
                                                                                           : -1);
        }
        // The size is always shown; the edits are usable exactly with "Custom".
        m_nCustomWidth = scale->m_nWidth;
        m_nCustomHeight = scale->m_nHeight;
        // A pending typed size must not overwrite the document's size just shown.
        m_timer.stop();
        const QSignalBlocker blockW(m_editWidth);
        const QSignalBlocker blockH(m_editHeight);
        m_editWidth->setText(QString::number(m_nCustomWidth));
        m_editHeight->setText(QString::number(m_nCustomHeight));
        SetEditsEnabled(entry == kCustomEntry);
    }

    if (MarginFilter* margin = Find<MarginFilter>("Margin")) {
        const QSignalBlocker block(m_checkMargin);
        m_checkMargin->setChecked(margin->m_bEnabled);
        ShowMarginControls(margin->m_bEnabled);
        UpdateMarginText();
    }
}

// Entry 0 turns scaling off but keeps the stored percent. Custom only makes the size fields
// usable: the filter is unchanged until OnTimer applies a typed size, though the document is still
// marked.
void HomePage::OnSelChangeResize()
{
    const int selection = m_comboResize->currentIndex();
    ScaleFilter* scale = Find<ScaleFilter>("Scale");
    if (selection < 0 || !scale)
        return;
    bool edits = false;
    if (selection == 0) {
        scale->m_bEnabled = false;
    } else if (selection == kCustomEntry) {
        edits = true;
    } else {
        // Example: entry 5, "150% of original", reads kPercents[4], 150.
        scale->m_nPercent = kPercents[selection - 1];
        scale->m_bEnabled = true;
    }
    SetEditsEnabled(edits);
    Changed();
}

void HomePage::OnSelChangeInterpolation()
{
    const int selection = m_comboInterpolation->currentIndex();
    ScaleFilter* scale = Find<ScaleFilter>("Scale");
    if (selection < 0 || !scale)
        return;
    scale->m_nInterpolation = selection;
    Changed();
}

void HomePage::OnChangeSize()
{
    // Each key postpones it: the size applies once per pause in typing.
    m_timer.start();
}

// A size outside 1 to kMaxCustomSide on either side leaves the filter as it was and reports the
// limits in the status line. A valid size sets the percent to 0, the mark Refresh reads as Custom,
// and turns the filter on.
void HomePage::OnTimer()
{
    m_timer.stop();
    ScaleFilter* scale = Find<ScaleFilter>("Scale");
    if (!scale)
        return;
    // Only the two size fields: the frame name and margin texts are shown, not typed.
    {
        CDataExchange dx(this, true);
        try {
            DDX_Text(&dx, m_editWidth, m_nCustomWidth);
            DDX_Text(&dx, m_editHeight, m_nCustomHeight);
        } catch (const CDataExchange::Failure&) {
            // The user has been told; the fields keep what they held.
        }
    }
    const auto inRange = [](int side) { return side >= 1 && side <= kMaxCustomSide; };
    if (!inRange(m_nCustomWidth) || !inRange(m_nCustomHeight)) {
        ShowBatchStatus(
            QStringLiteral("The custom size needs a width and a height from 1 to %1.").arg(kMaxCustomSide));
        return;
    }
    ShowBatchStatus(QString());
    scale->m_nWidth = m_nCustomWidth;
    scale->m_nHeight = m_nCustomHeight;
    scale->m_nPercent = 0;
    scale->m_bEnabled = true;
    Changed();
}

// Entry 0 turns the frame off. Any other entry reads its definition; when the read fails the
// status line names the file, the filter keeps its previous definition and is still turned on. An
// entry with no path returns before the document is marked.
void HomePage::OnSelChangeFrame()
{
    FrameFilter* frame = Find<FrameFilter>("Frame");
    const int selection = m_comboFrame->currentIndex();
    if (!frame || selection < 0)
        return;
    if (selection == 0) {
        ShowBatchStatus(QString());
        frame->m_bEnabled = false;
        SetFrameName(QString());
    } else {
        if (static_cast<std::size_t>(selection) >= m_framePaths.size())
            return;
        const QString& path = m_framePaths[static_cast<std::size_t>(selection)];
        const bool read = frame->ParseFrameDefinition(WideToAnsi(path));
        ShowBatchStatus(read ? QString() : QStringLiteral("Cannot read %1.").arg(path));
        frame->m_bEnabled = true;
        // The frame in force, which is the old one when the read failed.
        SetFrameName(FileNameOf(AnsiToWide(frame->definitionPath)));
    }
    Changed();
}

// The labels and the Modify button show exactly while the margin is on.
void HomePage::OnApplyMargin()
{
    MarginFilter* margin = Find<MarginFilter>("Margin");
    if (!margin)
        return;
    margin->m_bEnabled = m_checkMargin->isChecked();
    ShowMarginControls(margin->m_bEnabled);
    Changed();
    UpdateMarginText();
}

// The dialog starts from the filter's values, with the single margin taken from the left side, and
// writes back only on OK.
void HomePage::OnModifyMargin()
{
    MarginFilter* margin = Find<MarginFilter>("Margin");
    if (!margin)
        return;
    CMarginDlg dlg(this);
    const CRect& m = margin->m_rectMargins;
    dlg.m_nMargin = m.left;
    dlg.m_nTop = m.top;
    dlg.m_nBottom = m.bottom;
    dlg.m_nLeft = m.left;
    dlg.m_nRight = m.right;
    dlg.m_nRadius = margin->m_nRadius;
    // Preset, so that OK keeps four different margins as they are.
    dlg.m_bSameMargins = m.left == m.top && m.left == m.right && m.left == m.bottom;
    const Magick::Color c = margin->GetColor();
    // The dialog's colour button works in 8 bits a channel, the filter in the image library's
    // quantum range: each channel is scaled down here and back up after OK.
    dlg.m_btnColor->SetColor(QColor(ScaleQuantumToChar(c.redQuantum()), ScaleQuantumToChar(c.greenQuantum()),
                                    ScaleQuantumToChar(c.blueQuantum())));
    if (dlg.DoModal() == IDOK) {
        const QColor chosen = dlg.m_btnColor->GetColor();
        margin->m_color = Magick::Color(ScaleCharToQuantum(chosen.red()), ScaleCharToQuantum(chosen.green()),
                                        ScaleCharToQuantum(chosen.blue()), 0);
        // With one margin, that value goes to all four sides; otherwise each side is taken as
        // entered (left, top, right, bottom).
        if (dlg.m_bSameMargins)
            margin->m_rectMargins = CRect(dlg.m_nMargin, dlg.m_nMargin, dlg.m_nMargin, dlg.m_nMargin);
        else
            margin->m_rectMargins = CRect(dlg.m_nLeft, dlg.m_nTop, dlg.m_nRight, dlg.m_nBottom);
        margin->m_nRadius = dlg.m_nRadius;
    }
    Changed();
    UpdateMarginText();
}

// Example: margins left 5, top 5, right 10, bottom 0 with radius 8 read "Margin: L 5, T 5, R 10, B
// 0" and "Round: 8".
void HomePage::UpdateMarginText()
{
    MarginFilter* margin = Find<MarginFilter>("Margin");
    if (!margin)
        return;
    const CRect& m = margin->m_rectMargins;
    m_strMarginText =
        QStringLiteral("Margin: L %1, T %2, R %3, B %4").arg(m.left).arg(m.top).arg(m.right).arg(m.bottom);
    m_strRoundText = QStringLiteral("Round: %1").arg(margin->m_nRadius);
    // Only the two texts: a typed size not yet applied stays as typed.
    m_labelMargin->setText(m_strMarginText);
    m_labelRound->setText(m_strRoundText);
}
