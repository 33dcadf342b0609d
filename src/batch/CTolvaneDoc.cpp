#include "batch/CTolvaneDoc.h"

CTolvaneDoc::CTolvaneDoc() = default;

CTolvaneDoc::~CTolvaneDoc() = default;

bool CTolvaneDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

void CTolvaneDoc::Serialize(CArchive& /*ar*/) {}
