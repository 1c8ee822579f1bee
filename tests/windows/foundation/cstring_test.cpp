// CString behaviours the program relies on.
#include <gtest/gtest.h>
#include "framework/cstring.h"

TEST(CStringTest, ReplaceEveryOccurrence)
{
    CString s("a\\nb\\nc");
    EXPECT_EQ(s.Replace("\\n", "\r\n"), 2);
    EXPECT_EQ(s, "a\r\nb\r\nc");
    CString none("plain");
    EXPECT_EQ(none.Replace("\\n", "\r\n"), 0);
    EXPECT_EQ(none, "plain");
}

TEST(CStringTest, FormatAndSlices)
{
    CString s;
    s.Format("%s%d", "Entry", 12);
    EXPECT_EQ(s, "Entry12");
    EXPECT_EQ(s.Left(5), "Entry");
    EXPECT_EQ(s.Mid(5), "12");
    EXPECT_EQ(s.Right(1), "2");
    EXPECT_EQ(s.ReverseFind('y'), 4);
    EXPECT_EQ(s.Find("12"), 5);
    EXPECT_EQ(s.Mid(40), "");
}
