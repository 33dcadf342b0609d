/*
 * Checks CRect arithmetic: right and bottom edges are exclusive, so (30,20) and (10,60) fall
 * outside the rectangle from (10,20) to (30,60), and an inverted rectangle counts as empty until
 * normalised.
 */
#include <gtest/gtest.h>

#include "framework/CRect.h"

TEST(CRect, EdgesAndPointTest)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.PtInRect({10, 20}));
    EXPECT_FALSE(r.PtInRect({30, 20}));
    EXPECT_FALSE(r.PtInRect({10, 60}));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_EQ(CRect(r.toQRect()), r);
}

TEST(CRect, NormalizeUnionIntersect)
{
    CRect r(30, 60, 10, 20);
    EXPECT_TRUE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(10, 20, 30, 60));
    EXPECT_EQ(CRect::Union(r, CRect()), r);
    EXPECT_EQ(CRect::Union(r, CRect(0, 0, 5, 5)), CRect(0, 0, 30, 60));
    EXPECT_EQ(CRect::Intersect(r, CRect(25, 50, 100, 100)), CRect(25, 50, 30, 60));
    EXPECT_TRUE(CRect::Intersect(r, CRect(40, 0, 50, 10)).IsRectNull());
}
