#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QEvent>
#include <QImage>
#include <QString>
#include <QTimer>

#include "framework/CDialog.h"
#include "framework/WorkerQueue.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class FrameFilter;
class MarginFilter;
class ScaleFilter;

// One row of the frame list, built by the page's loader: entry, image and
// path arrive together, so entry k, image k and path k always agree.
struct FrameListRecord
{
    QString title;
    QImage image;      // 36 x 39
    QString path;      // "None" for "No Frame"
    bool last = false; // the loader's end marker, carrying no row
};

// The "Home" tab (9311) of the batch control form: the Scale filter's size
// and interpolation, the Frame filter's frame (previews built once by a
// worker), the Margin filter on or off with its dialog. Handlers run on the
// user's actions only and mark the document modified; Refresh shows the
// document and changes nothing. User-interface thread, except the loader.
class HomePage : public CDialog
{
    Q_OBJECT

public:
    static constexpr int kThumbWidth = 36;
    static constexpr int kThumbHeight = 39;
    static constexpr int kCustomEntry = 7;
    static constexpr int kMaxCustomSide = 16384;

    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override {}

    void Refresh();
    void OnSelChangeResize();
    void OnSelChangeInterpolation();
    void OnChangeSize();
    void OnTimer();
    void OnSelChangeFrame();
    void OnApplyMargin();
    void OnModifyMargin();
    void UpdateMarginText();

    // The loader's work, on any thread: the records of every readable frame
    // definition, "No Frame" first; none when there are no definitions.
    // Under a raised ImageLibraryStop scope the preview being built is
    // dropped and the list ends there. `beforeFile` runs before each file.
    static std::vector<FrameListRecord>
    LoadFrameThumbnails(const std::function<bool()>& stopRequested = {},
                        const std::function<void(const QString&)>& beforeFile = {});

    // Handed to the page's loader as its `beforeFile`. Tests only.
    using FrameHook = std::function<void(const QString& path)>;
    static FrameHook SetFrameHookForTesting(FrameHook hook);

    bool IsReady() const { return m_bReady; }
    const std::vector<QString>& FramePaths() const { return m_framePaths; }
    QComboBox* ResizeCombo() const { return m_comboResize; }
    QComboBox* InterpolationCombo() const { return m_comboInterpolation; }
    QComboBox* FrameCombo() const { return m_comboFrame; }
    QLineEdit* FrameNameEdit() const { return m_editFrameName; }
    QLineEdit* WidthEdit() const { return m_editWidth; }
    QLineEdit* HeightEdit() const { return m_editHeight; }
    QCheckBox* MarginCheck() const { return m_checkMargin; }
    QLabel* MarginLabel() const { return m_labelMargin; }
    QLabel* RoundLabel() const { return m_labelRound; }
    QPushButton* ModifyButton() const { return m_btnModify; }
    QTimer& SizeTimer() { return m_timer; }

    static const QEvent::Type kFrameReadyEvent;

signals:
    // The frame list is complete.
    void FramesLoaded();

protected:
    void customEvent(QEvent* event) override;

private:
    void StartFrameLoader();
    void SelectFrameOfDocument();
    void SetEditsEnabled(bool enabled);
    void ShowMarginControls(bool shown);
    void SetFrameName(const QString& name);
    void Changed();

    QComboBox* m_comboResize = nullptr;
    QComboBox* m_comboInterpolation = nullptr;
    QComboBox* m_comboFrame = nullptr;
    QLineEdit* m_editFrameName = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QCheckBox* m_checkMargin = nullptr;
    QLabel* m_labelMargin = nullptr;
    QLabel* m_labelRound = nullptr;
    QPushButton* m_btnModify = nullptr;

    QString m_strFrameName;
    int m_nCustomWidth = 0;
    int m_nCustomHeight = 0;
    std::vector<QString> m_framePaths;
    bool m_bReady = false;
    QString m_strMarginText;
    QString m_strRoundText;
    QTimer m_timer;

    // Last member: stopped and joined first when the page goes.
    WorkerQueue<FrameListRecord> m_frameQueue;
};
