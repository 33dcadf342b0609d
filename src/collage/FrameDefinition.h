#pragma once

#include <string>

// How a frame picture is laid around the photo.
enum FrameType : int
{
    FRAME_TYPE_UNKNOWN = 0,
    FRAME_TYPE_OPAQUE = 1,
    FRAME_TYPE_TRANSPARENT = 2,
    FRAME_TYPE_TRANSPARENT_RESIZE = 3,
    FRAME_TYPE_TRANSPARENT_TILE = 4
};

// How an edge piece fills the length of its edge.
enum FrameBorder : int
{
    FRAME_BORDER_TILE = 0,
    FRAME_BORDER_STRETCH = 1
};

// Index into FrameDefinition::partSize.
enum FramePart : int
{
    FRAME_PART_UPLEFT,
    FRAME_PART_UPMID,
    FRAME_PART_UPRIGHT,
    FRAME_PART_CTLEFT,
    FRAME_PART_CTRIGHT,
    FRAME_PART_BTLEFT,
    FRAME_PART_BTMID,
    FRAME_PART_BTRIGHT,
    FRAME_PART_COUNT
};

// Index into FrameDefinition::corner and FrameDefinition::blank.
enum FrameSide : int
{
    FRAME_SIDE_LEFT,
    FRAME_SIDE_TOP,
    FRAME_SIDE_RIGHT,
    FRAME_SIDE_BOTTOM
};

// One parsed frame definition file. Paths are narrow (local 8-bit) strings.
struct FrameDefinition
{
    std::string definitionPath; // set only by a successful read; empty means "no frame"
    std::string imagePath;      // the frame picture, ending in ".bif"
    std::string title;
    int corner[4] = {};
    int blank[4] = {};
    int partSize[FRAME_PART_COUNT][2] = {}; // width, height
    int imageWidth = 0;
    int imageHeight = 0;
    FrameType type = FRAME_TYPE_UNKNOWN;
    FrameBorder border = FRAME_BORDER_TILE;
    bool hasPartSizes = false;
};

// Parses the definition file at path into def; false only when the file
// cannot be opened (def is then untouched). Safe on any thread.
bool ReadFrameDefinition(FrameDefinition& def, const std::string& path);

// As ReadFrameDefinition, without looking at the frame picture: imageWidth and
// imageHeight stay as they were. For callers that only draw the frame (the
// picture is then read at the size it is drawn).
bool ReadFrameDefinitionText(FrameDefinition& def, const std::string& path);

// Reads up to count blank-separated integers of text into values; slots the
// text does not reach become 0, and a text without a blank fills every
// remaining slot with its one number.
void ParseIntList(const std::string& text, int* values, int count);
