// CStringSet: each string once, at the index of its first adding, through the table's growth.
#include <gtest/gtest.h>
#include <string>
#include "framework/string_set.h"

TEST(CStringSetTest, AddsEachStringOnceAndFindsItsIndex)
{
    CStringSet set;
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.Contains(""));
    EXPECT_EQ(set.IndexOf("c:\\a\\"), -1);
    EXPECT_TRUE(set.Add("c:\\a\\"));
    EXPECT_FALSE(set.Add("c:\\a\\"));
    // The empty string is a string like any other; a prefix is not the string.
    EXPECT_TRUE(set.Add(""));
    EXPECT_FALSE(set.Contains("c:\\"));
    bool bAdded = true;
    EXPECT_EQ(set.Place("c:\\a\\", &bAdded), 0);
    EXPECT_FALSE(bAdded);
    EXPECT_EQ(set.Place("c:\\b\\", &bAdded), 2);
    EXPECT_TRUE(bAdded);
    EXPECT_EQ(set.Keys().size(), 3u);
}

// Far past the first table's 16 slots, with names that share long beginnings as paths do: every
// string keeps its index across each growth, and nothing else is found.
TEST(CStringSetTest, KeepsIndexesThroughGrowth)
{
    CStringSet set;
    const int nCount = 5000;
    for (int i = 0; i < nCount; ++i)
        ASSERT_TRUE(set.Add("c:\\program files\\product\\file" + std::to_string(i) + "\\"));
    for (int i = 0; i < nCount; ++i) {
        ASSERT_EQ(set.IndexOf("c:\\program files\\product\\file" + std::to_string(i) + "\\"), i);
        ASSERT_FALSE(set.Contains("c:\\program files\\product\\file" + std::to_string(i)));
    }
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.Contains("c:\\program files\\product\\file1\\"));
    EXPECT_TRUE(set.Add("c:\\program files\\product\\file1\\"));
}
