/*
 * Sets up the print job's own high-resolution printer and gives its page range. A range the user
 * picked in the print dialog is used only when the printer is set to a page range and the bound is
 * positive; otherwise the document's minimum or maximum page is returned.
 */
#include "framework/CPrintInfo.h"

#include <QPrinter>

CPrintInfo::CPrintInfo()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_pPrinter(m_printer.get())
{
}

CPrintInfo::~CPrintInfo() = default;

UINT CPrintInfo::GetFromPage() const
{
    if (m_pPrinter && m_pPrinter->printRange() == QPrinter::PageRange && m_pPrinter->fromPage() > 0)
        return static_cast<UINT>(m_pPrinter->fromPage());
    return m_nMinPage;
}

UINT CPrintInfo::GetToPage() const
{
    if (m_pPrinter && m_pPrinter->printRange() == QPrinter::PageRange && m_pPrinter->toPage() > 0)
        return static_cast<UINT>(m_pPrinter->toPage());
    return m_nMaxPage;
}
