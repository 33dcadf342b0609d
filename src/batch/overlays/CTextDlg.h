#pragma once

#include <QString>

#include "framework/CDialog.h"

class ColorButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class TextObject;
class UpDownButton;

// "Text Settings" (9324): edits one text overlay live. Every change in a
// control is written into the overlay at once, which is measured and
// repainted in the parent; the caller (TextObject::EditProperties) puts the
// settings back after Cancel. Each change handler reads and checks only its
// own control; OK runs the whole exchange. User-interface thread only.
class CTextDlg : public CDialog
{
    Q_OBJECT

public:
    // Largest typed size: the largest a settings file keeps, so that a typed
    // size cannot make what a file cannot.
    static constexpr int kMaxTypedSize = 500;

    CTextDlg(TextObject* pText, QWidget* parent);
    ~CTextDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    void UpdateObject();
    void EnableShadowControls(bool bEnable);

    void OnSelChangeFont();
    void OnSelChangeSize();
    void OnEditChangeSize();
    void OnColor();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnAlignLeft();
    void OnAlignCenter();
    void OnAlignRight();
    void OnChangeText();
    void OnShadowColor();
    void OnChangeShadowX();
    void OnChangeShadowY();
    void OnChangeBlur();
    void OnShadow();
    void OnAntialias();
    void OnOpacity();
    void OnShadowOpacity();

    // The 28 sizes of the list, in order.
    static const int kSizes[28];

    TextObject* m_pText;
    QPushButton* m_btnItalic;
    QPushButton* m_btnUnderline;
    QPushButton* m_btnBold;
    QPushButton* m_btnLeft;
    QPushButton* m_btnCenter;
    QPushButton* m_btnRight;
    QFontComboBox* m_cbFont;
    QComboBox* m_cbSize;
    ColorButton* m_btnColor;
    QString m_strText; // line breaks as CR LF, as the overlay keeps them
    QSlider* m_sliderOpacity;
    QSlider* m_sliderShadowOpacity;
    ColorButton* m_btnShadowColor;
    int m_nShadowX = 0;
    int m_nShadowY = 0;
    UpDownButton* m_spinShadowX;
    UpDownButton* m_spinShadowY;
    int m_bShadow = 0;
    bool m_bInitialized = false;
    int m_nBlur = 0;
    UpDownButton* m_spinBlur;
    int m_bAntialias = 0;

    QPlainTextEdit* m_editText;
    QLineEdit* m_editShadowX;
    QLineEdit* m_editShadowY;
    QLineEdit* m_editBlur;
    QCheckBox* m_checkShadow;
    QCheckBox* m_checkAntialias;

protected:
    // A key that would type the size box past kMaxTypedSize is eaten here and
    // the range message shown from here: the box never takes the key.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One edit's own check: nothing while it holds no number yet (empty or
    // a lone sign), the framework's message when it is no integer or out of
    // range. True with `value` set when it may be taken.
    bool ReadOwnNumber(QLineEdit* edit, int minVal, int maxVal, int& value);
    void SetAlign(int align);
    QString EditorText() const;
};
