#pragma once

#include <array>

#include <QString>

#include "framework/CDialog.h"

class IObject;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The "Object" tab (9313) of the batch control form: one row per overlay
// 0..7 (four pictures, four texts) to switch it, choose a picture, see a
// text and reset its anchor. The ninth overlay has no row. Handlers run on
// the user's actions; Refresh and OnObjectHidden change nothing in the
// document. User-interface thread only.
class ObjectPage : public CDialog
{
    Q_OBJECT

public:
    static constexpr int kRows = 8;
    static constexpr int kPhotoRows = 4;

    explicit ObjectPage(QWidget* parent = nullptr);
    ~ObjectPage() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Rows count from 1, as the check boxes are named.
    void EnablePhoto(int row);
    void EnableText(int row);
    // The picture `path` chosen with the row's browse button.
    void LoadPhoto(int row, const QString& path);
    void OnBrowse(int row);
    void OnResetAnchor(int row);
    void OnObjectHidden(IObject* object);
    void Refresh();

    QCheckBox* RowCheck(int row) const { return m_checks[row - 1]; }
    QLineEdit* RowEdit(int row) const { return m_edits[row - 1]; }
    QToolButton* BrowseButton(int row) const { return m_browse[row - 1]; }
    QPushButton* ResetButton(int row) const { return m_btnResetAnchor[row - 1]; }
    QString PhotoFile(int row) const { return m_strPhotoFile[row - 1]; }

    // A text as a row shows it: line breaks as blanks.
    static QString RowText(const QString& text);

private:
    IObject* Object(int row) const;
    void SetEditText(int row, const QString& text);
    // The row's edit names the file of the row's overlay picture.
    void ShowPhotoFile(int row);
    void EnableBrowse(int row, bool enabled);

    std::array<QString, kPhotoRows> m_strPhotoFile;
    std::array<QCheckBox*, kRows> m_checks{};
    std::array<QLineEdit*, kRows> m_edits{};
    std::array<QToolButton*, kPhotoRows> m_browse{};
    std::array<QPushButton*, kRows> m_btnResetAnchor{};
};
