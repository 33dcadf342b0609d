#pragma once

#include <QString>

class CDocTemplate;
class CDocument;

// The first registered template whose filter extension equals ext exactly
// (case-sensitive, whole string), or null.
CDocTemplate* FindDocTemplate(const QString& ext);
// The first document of FindDocTemplate(ext), or null.
CDocument* FindDocument(const QString& ext);
