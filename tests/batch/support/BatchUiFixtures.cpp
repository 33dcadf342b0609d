/*
 * Helpers for the batch widget tests. FakeFrame registers itself as the frame services for its
 * lifetime, records every pane hint and status text, and passes each hint on to the list pane when
 * one is set. WritePhoto draws a picture in memory and writes it to disk. WaitForPreview waits
 * until a view has stopped building.
 */
#include "batch/support/BatchUiFixtures.h"

#include <QCoreApplication>
#include <QDir>

#include <Magick++.h>

#include "batch/BBatchListPane.h"
#include "batch/CTolvaneView.h"
#include "support/Wait.h"

using Magick::Quantum;

namespace batchui {

void FakeFrame::UpdateBatchPanes(int hint)
{
    // The hint is recorded even when no list pane is set, so tests can check hints without
    // building a pane.
    hints.push_back(hint);
    if (list)
        list->OnUpdate(nullptr, hint);
}

QString WritePhoto(const QString& folder, const QString& name, int w, int h)
{
    Magick::Image image(Magick::Geometry(w, h), Magick::Color("white"));
    image.classType(Magick::DirectClass);
    // Makes the image unshared before its pixels are taken for writing.
    image.modifyImage();
    Magick::PixelPacket* p = image.getPixels(0, 0, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++p) {
            // Example for an 8 x 8 picture: the block is x < 2, y < 2 at value 20. Elsewhere red
            // runs from 60 at x = 0 to 60 + 1050 / 8 = 191 at x = 7.
            const bool block = x < w / 4 && y < h / 4;
            p->red = ScaleCharToQuantum(block ? 20 : 60 + (x * 150) / std::max(1, w));
            p->green = ScaleCharToQuantum(block ? 20 : 90 + (y * 120) / std::max(1, h));
            p->blue = ScaleCharToQuantum(block ? 20 : 200);
            p->opacity = 0;
        }
    }
    // Without this, the pixel edits do not reach the image before it is written.
    image.syncPixels();
    image.depth(8);
    const QString path = QDir(folder).filePath(name);
    // The file format follows the extension of `name`.
    image.write(path.toStdString());
    return path;
}

bool WaitForPreview(CTolvaneView& view, int timeoutMs)
{
    // On timeout this returns false without a further event pass.
    if (!support::WaitFor([&] { return !view.IsBuilding(); }, timeoutMs))
        return false;
    // One more event pass lets whatever the finished build posted reach the view before the caller
    // inspects it.
    QCoreApplication::processEvents();
    return true;
}

} // namespace batchui
