#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QBuffer>
#include <QByteArray>

#include "framework/CArchive.h"
#include "framework/CArchiveException.h"

class QMainWindow;

// Start-up shared by the fuzz targets: an offscreen application (a
// QGuiApplication, text is measured; a QApplication for the targets that
// need widgets), the image library with the program's limits, test-mode
// settings and an empty working folder of its own, so that paths named by
// the input find nothing the fuzzer did not make. Called once per process;
// the first call decides the kind of application.
enum class FuzzApp
{
    Gui,
    Widgets
};
void InitFuzzProcess(FuzzApp app = FuzzApp::Gui);

// The input as bytes, without a copy; valid during the call only.
inline QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input read through a fresh document's Serialize, as File Open reads a
// file; a rejected file is the document's business, only faults count.
template <class Document> void FuzzDocumentLoad(const std::uint8_t* data, std::size_t size)
{
    InitFuzzProcess();
    QByteArray bytes = FuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Document doc;
    CArchive ar(&buffer, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
    }
}

// A main window (not shown yet) with auto-hide on every side and docked panes whose
// names a saved workspace state may give: "photos" and "folders" tabbed on
// the left, "list" on the right, "preview" and "log" split at the bottom.
// Needs FuzzApp::Widgets.
std::unique_ptr<QMainWindow> MakeWorkspaceWindow();
