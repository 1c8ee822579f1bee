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

// Texts around the sizes the formatting buffer grows through, each whole: nothing cut at a
// boundary, nothing left over from a longer attempt.
TEST(CStringTest, FormatLongTexts)
{
    for (int nLength : {0, 254, 255, 256, 511, 512, 40000}) {
        const std::string strPath(static_cast<size_t>(nLength), 'p');
        CString s;
        s.Format("%s|%d", strPath.c_str(), nLength);
        EXPECT_EQ(s, CString(strPath + "|" + std::to_string(nLength))) << nLength;
    }
}
