#pragma once

#include <optional>
#include <string>

#include <QString>

class CArchive;

// The id the next default-constructed CollageItem takes. Never reset; the
// collage file reader moves it past the ids it reads. User-interface thread
// only.
extern int g_nNextItemId;

// One photo of the collage, a plain value: copies keep the id.
class CollageItem
{
public:
    // Largest centre coordinate and side a collage file may give.
    static constexpr int kMaxCoordinate = 65536;
    static constexpr int kMaxSide = 4096;

    // Takes g_nNextItemId as id and advances it.
    CollageItem();

    QString GetPath() const { return path; }
    std::string GetFramePath() const { return framePath; }

    void Store(CArchive& ar) const;
    // Reads one record over this one. Right after the id, g_nNextItemId
    // becomes one more than the largest id in *largestId (which the id read
    // updates), so that a record cut short later still reserves its id.
    // Throws CArchiveException when the data ends or is malformed.
    void Load(CArchive& ar, std::optional<int>* largestId = nullptr);

    int id;
    QString path;
    int x = 0;
    int y = 0;
    int width = 0; // 0 x 0: not sized yet
    int height = 0;
    unsigned char opacity = 255;
    int rotation = 0;      // whole degrees, clockwise
    std::string framePath; // narrow; empty means no frame
    bool whiteBorder = true;
};
