#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "batch/CProgressDlg.h"
#include "batch/ConversionThread.h"
#include "framework/CView.h"

class BoldTabBar;
class CTolvaneDoc;
class FilterPage;
class HomePage;
class ObjectPage;
class QPushButton;
class QScrollArea;
class QStackedWidget;
struct FileDialogFilter;

// The batch mode's control form (9310): the buttons Add, Convert All,
// Convert Photo, Delete and Delete All over the tabs "Home", "Filter" and
// "Object", inside a scroll area that shows bars when the pane is smaller
// than the form. Routes the document's hints to the pages. A view of the
// batch document; user-interface thread only. One conversion runs at a
// time; destroying the form stops a running one (its files in progress are
// abandoned) and joins its threads.
class ControlView : public CView
{
    Q_OBJECT

public:
    explicit ControlView(QWidget* parent = nullptr);
    ~ControlView() override;

    CTolvaneDoc* GetDocument() const;

    // Builds the form, its tabs and pages; -1 when any of them fails.
    int OnCreate();
    // The button images and tooltips; a repeated call replaces them.
    void OnInitialUpdate() override;
    // Hidden objects (6) and a new or loaded document (8) reach the pages.
    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override;

    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    // The Add dialog's 20 types, in order.
    static std::vector<FileDialogFilter> AddFilters();

    HomePage* GetHomePage() const { return m_pageHome; }
    FilterPage* GetFilterPage() const { return m_pageFilter; }
    ObjectPage* GetObjectPage() const { return m_pageObject; }
    BoldTabBar* GetTabs() const { return m_wndTabs; }
    QStackedWidget* GetPages() const { return m_stack; }
    QScrollArea* GetScrollArea() const { return m_scroll; }
    QWidget* GetForm() const { return m_form; }

    void OnConvertAll();
    void OnConvertPhoto();
    // Ends a running conversion without waiting for it (the main window is
    // closing): its files in progress are abandoned, unwritten, and the
    // dialog says it is stopping until they have. Nothing is reported.
    void StopConversion();
    bool IsConverting() const { return m_thread.IsRunning(); }

    // Texts of the failure summary: "N of M files could not be converted."
    // ("file" for a total of one) and the first 20 failures, each its path
    // and reason; empty when nothing failed.
    static QString FailureSummary(int total, const QStringList& failed);

    CProgressDlg m_dlgProgress;
    QString m_strOutputFolder;
    bool m_bCurrentOnly = false;

    // What the save-format dialog gave: the extension without its dot and the quality.
    struct SaveFormat
    {
        QString ext;
        int quality;
    };

protected:
    // The dialogs of the command; tests replace them.
    // The save-format dialog, or nothing when cancelled.
    virtual std::optional<SaveFormat> RunSaveFormatDialog();
    // The older folder browser: the folder, or "" when cancelled.
    virtual QString RunBrowseForFolder();
    // The folder picker: the folder, or nothing when cancelled.
    virtual std::optional<QString> RunFolderPicker();

    void resizeEvent(QResizeEvent* event) override;

private:
    void Convert(bool currentOnly);
    void OnTabChanged(int index);
    void OnConversionFinished();

    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr; // form 9310, inside the scroll area
    BoldTabBar* m_wndTabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    HomePage* m_pageHome = nullptr;
    FilterPage* m_pageFilter = nullptr;
    ObjectPage* m_pageObject = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnConvertPhoto = nullptr;
    QPushButton* m_btnConvertAll = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnDeleteAll = nullptr;

    // Destroyed before the dialog it talks to.
    ConversionThread m_thread;
};
