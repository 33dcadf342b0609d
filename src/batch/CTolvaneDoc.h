#pragma once

#include "framework/CDocument.h"

// The batch document: the batch list, filters and overlays of the batch mode.
class CTolvaneDoc : public CDocument
{
public:
    CTolvaneDoc();
    ~CTolvaneDoc() override;

    bool OnNewDocument() override;
    void Serialize(CArchive& ar) override;
};
