#pragma once

#include <memory>

#include <QString>

#include "framework/CRect.h"
#include "framework/WinTypes.h"

class QPrinter;

// What one print job knows: its printer (owned here, set up by the print
// dialog), the page range, the page being printed and the area to draw it in.
class CPrintInfo
{
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    QPrinter* GetPrinter() const { return m_pPrinter; }
    // Prints through another printer (a preview's), which the caller keeps alive.
    void SetPrinter(QPrinter* printer) { m_pPrinter = printer; }

    void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_nMinPage; }
    // 0xFFFF while the page count is unknown.
    UINT GetMaxPage() const { return m_nMaxPage; }
    // The range the user chose in the print dialog, else the whole document.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    bool m_bPreview = false;
    bool m_bDirect = false;
    bool m_bContinuePrinting = true;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    QString m_strPageDesc;
    void* m_lpUserData = nullptr;
    // The printable area of the current page in the printer's device pixels.
    CRect m_rectDraw;

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrinter* m_pPrinter;
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};
