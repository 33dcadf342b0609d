#pragma once

#include <optional>

#include <QString>

#include "batch/CProgressDlg.h"
#include "batch/ConversionThread.h"
#include "framework/CView.h"

class CTolvaneDoc;

// The batch mode's control form: here its two conversion commands with the
// progress dialog they share. A view of the batch document; user-interface
// thread only. One conversion runs at a time; destroying the form stops a
// running one after its file in progress and waits for it.
class ControlView : public CView
{
    Q_OBJECT

public:
    explicit ControlView(QWidget* parent = nullptr);
    ~ControlView() override;

    CTolvaneDoc* GetDocument() const;

    void OnConvertAll();
    void OnConvertPhoto();
    // Ends a running conversion after its file in progress and waits for it
    // (the main window is closing). Nothing is reported.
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

private:
    void Convert(bool currentOnly);
    void OnConversionFinished();

    // Destroyed before the dialog it talks to.
    ConversionThread m_thread;
};
