/*
 * Finds the template with a given filter extension and its document, null when there is no
 * application or no match.
 */
#include "app/DocumentLookup.h"

#include "framework/CDocTemplate.h"
#include "framework/CWinAppEx.h"

CDocTemplate* FindDocTemplate(const QString& ext)
{
    CWinAppEx* app = AfxGetApp();
    if (!app)
        return nullptr;
    for (const auto& tmpl : app->GetTemplates()) {
        QString filterExt;
        // Templates without a filter string are skipped.
        if (tmpl->GetDocString(filterExt, CDocTemplate::filterExt) && filterExt == ext)
            return tmpl.get();
    }
    return nullptr;
}

CDocument* FindDocument(const QString& ext)
{
    CDocTemplate* tmpl = FindDocTemplate(ext);
    return tmpl ? tmpl->GetDocument() : nullptr;
}
