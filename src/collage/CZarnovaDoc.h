#pragma once

#include <QString>

#include "collage/CollageItemList.h"
#include "framework/CDocument.h"

// The collage: canvas size, background and photos. Views and panes keep no
// collage state of their own; they read this document and hear of every
// change through its broadcast (CollageHint codes). User-interface thread only.
class CZarnovaDoc : public CDocument
{
public:
    // Largest canvas side the layout dialog allows.
    static constexpr int kMaxCanvasSide = 4096;

    CZarnovaDoc();

    void Serialize(CArchive& ar) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;

    QString GetBackground() const { return m_strBackground; }

    CollageItemList m_items;
    QString m_strBackground; // relative path of a *.bif; empty: black
    int m_nWidth = 1024;
    int m_nHeight = 768;
};
