/*
 * Checks the batch layer's resources. Each listed icon id must load through LoadBatchIcon and
 * paint more than 20 visible pixels at 16x16, and an unlisted id must give a null icon. After
 * RegisterBatchMenus, the fullscreen and object menus must be found with the expected captions,
 * ids and separators.
 */
#include <gtest/gtest.h>

#include "batch/BatchResources.h"
#include "framework/MenuResource.h"
#include "res/ResourceIds.h"

TEST(BatchResources, EveryIconOfTheLayerLoads)
{
    for (UINT id : {IDI_BATCH_ADD, IDI_BATCH_CONVERT_ALL, IDI_BATCH_CONVERT_PHOTO, IDI_BATCH_DELETE,
                    IDI_BATCH_DELETE_ALL, IDI_TEXT_UNDERLINE, IDI_TEXT_ITALIC, IDI_TEXT_BOLD,
                    IDI_TEXT_ALIGN_LEFT, IDI_TEXT_ALIGN_CENTER, IDI_TEXT_ALIGN_RIGHT, IDI_RESET_ANCHOR}) {
        // A loaded but blank icon would still pass the null check, so the pixels with non-zero
        // alpha are counted: more than 20 of the 256 at 16x16.
        const QIcon icon = LoadBatchIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        const QImage img = icon.pixmap(16, 16).toImage();
        int painted = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                painted += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(painted, 20) << id;
    }
    // An id that is not one of the batch icons gives a null icon.
    EXPECT_TRUE(LoadBatchIcon(1).isNull());
}

TEST(BatchResources, MenusFullscreenAndObject)
{
    // The menus are registered before the lookups below, which read them by resource id.
    RegisterBatchMenus();
    const MenuItems* full = FindMenuResource(IDR_FULLSCREEN_MENU);
    ASSERT_NE(full, nullptr);
    // The fullscreen resource is one top-level popup whose items are checked below.
    ASSERT_EQ(full->size(), 1u);
    EXPECT_EQ((*full)[0].text, "Fullscreen");
    // Collecting caption and id pairs lets one comparison check order, text and ids together; a
    // separator shows up as an empty caption with id 0.
    std::vector<std::pair<QString, UINT>> items;
    for (const MenuItem& item : (*full)[0].items)
        items.emplace_back(item.text, item.id);
    const std::vector<std::pair<QString, UINT>> expected{
        {"Next Photo", 22771u}, {"Previous Photo", 22772u}, {"", 0u}, {"Zoom In", 22773u},
        {"Zoom Out", 22774u},   {"Original Size", 22779u},  {"", 0u}, {"Exit", 22776u}};
    EXPECT_EQ(items, expected);

    const MenuItems* object = FindMenuResource(IDR_OBJECT_MENU);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ((*object)[0].text, "Object");
    ASSERT_EQ((*object)[0].items.size(), 2u);
    EXPECT_EQ((*object)[0].items[0].text, "Properties");
    EXPECT_EQ((*object)[0].items[0].id, 22780u);
    EXPECT_EQ((*object)[0].items[1].text, "Hide");
    EXPECT_EQ((*object)[0].items[1].id, 22781u);
}
