#pragma once

#include <memory>
#include <string>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "collage/CZarnovaDoc.h"
#include "collage/CZarnovaView.h"
#include "collage/Canvas.h"
#include "collage/SelectionView.h"
#include "support/RecordingView.h"

// A collage document with its view (and canvas), its selection view and a recording view,
// working in a temporary folder that is the current directory for the test (frames and
// backgrounds are found relative to it).
class CollageSetup : public testing::Test
{
protected:
    CollageSetup();
    ~CollageSetup() override;

    // Writes a photo-like PNG (or JPEG by the name's extension) into the folder.
    QString Photo(const QString& name, int width, int height);
    // Appends an item and announces it, as a drop does, and waits for its picture; returns
    // its id.
    int AddPhoto(const QString& path, int x = 300, int y = 200, int width = 0, int height = 0);
    CollageItem& Item(int id);
    // The ids of the document's records, in order.
    std::vector<int> ListIds() const;
    // The ids of the canvas's trackers, in order, once every picture on its way has come in.
    std::vector<int> TrackerIds();
    // Runs events until no tracker's picture and no selection cell is on its way; false when
    // that did not happen.
    bool WaitForLoads();
    // Runs events until the canvas's background has arrived.
    bool WaitForBackground();
    // A frame definition file (and its picture) adding `side` pixels on each side.
    std::string WriteFrame(const QString& name, const QString& title, int side = 12);
    // A four-byte-prefix background picture of one colour.
    QString WriteBackground(const QString& name, const char* colour, int width = 64, int height = 48);

    Canvas& canvas() { return *view->GetCanvas(); }

    QTemporaryDir dir;
    QString oldCurrent;
    CZarnovaDoc doc;
    std::unique_ptr<CZarnovaView> view;
    std::unique_ptr<SelectionView> selection;
    support::RecordingView recorder;
};
