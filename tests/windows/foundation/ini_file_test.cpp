// CIniFile over the real profile functions.
#include <gtest/gtest.h>

#include "script/ini_file.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

TEST(IniFileTest, StringsNumbersAndDefaults)
{
    ScratchFolder dir;
    const std::string path = dir / "script.ini";
    WriteFileBytes(path, "[Main]\r\nName=Acme Editor\r\nMinus=-1\r\nLong=" + std::string(600, 'x') + "\r\n");
    CIniFile ini(path.c_str());

    EXPECT_EQ(ini.GetString("Main", "Name", "dflt"), "Acme Editor");
    // The 600-character value comes back cut to 511 characters, not whole.
    EXPECT_EQ(ini.GetString("Main", "Long", "").GetLength(), 511);
    // A negative number is read with its sign.
    EXPECT_EQ(ini.GetInt("Main", "Minus", 7), -1);
    EXPECT_EQ(ini.GetString("Main", "NoKey", "dflt"), "dflt");
    EXPECT_EQ(ini.GetString("NoSection", "Name", "dflt"), "dflt");
    EXPECT_EQ(ini.GetInt("Main", "NoKey", 42), 42);
    // A file that does not exist is no error: every getter then returns its default.
    CIniFile missing((dir / "missing.ini").c_str());
    EXPECT_EQ(missing.GetString("Main", "Name", "dflt"), "dflt");
    EXPECT_EQ(missing.GetInt("Main", "Name", -5), -5);
}

// The first write creates both the file and the section, and later writes replace the value.
TEST(IniFileTest, WritesCreateAndReplace)
{
    ScratchFolder dir;
    const std::string path = dir / "new.ini";
    {
        CIniFile ini(path.c_str());
        EXPECT_TRUE(ini.WriteString("Setup", "Value", "-1"));
        EXPECT_TRUE(ini.WriteString("Setup", "Value", "first"));
        EXPECT_TRUE(ini.WriteString("Setup", "Value", "second"));
        // The same accessor already reads back the latest value before anything is destroyed.
        EXPECT_EQ(ini.GetString("Setup", "Value", ""), "second");
    }
    // After the accessor is gone the text is on disk for any reader.
    std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("[Setup]"), std::string::npos) << text;
    EXPECT_NE(text.find("Value=second"), std::string::npos) << text;
    // The absence of "first" shows that the value was replaced in its line, not added as another
    // line.
    EXPECT_EQ(text.find("first"), std::string::npos) << text;
}

// GetIntInRange clamps to the lower bound first and then to the upper one. With min 5 and max 3
// every value ends at 3: -20 becomes 5 and then 3, 900 stays 900 and then becomes 3, and 4 becomes
// 5 and then 3.
TEST(IniFileTest, RangesAndBooleans)
{
    ScratchFolder dir;
    const std::string path = dir / "values.ini";
    WriteFileBytes(path, "[S]\r\nLow=-20\r\nHigh=900\r\nMid=4\r\nFive=5\r\nMinusThree=-3\r\nZero=0\r\nOne=1\r\n");
    CIniFile ini(path.c_str());

    struct RangeCase { const char* key; int min, max, expected; };
    const RangeCase ranges[] = {
        {"Low", 0, 10, 0}, {"High", 0, 10, 10}, {"Mid", 0, 10, 4},
        {"Low", 5, 3, 3}, {"High", 5, 3, 3}, {"Mid", 5, 3, 3},  // upper bound applied last
    };
    for (const RangeCase& c : ranges) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.min) + ".." + std::to_string(c.max));
        EXPECT_EQ(ini.GetIntInRange("S", c.key, 0, c.min, c.max), c.expected);
    }

    // GetBool treats a stored positive number as TRUE, and zero or a negative number as FALSE. A
    // nonzero default such as 7 comes back as TRUE.
    struct BoolCase { const char* key; BOOL dflt; BOOL expected; };
    const BoolCase bools[] = {
        {"Five", FALSE, TRUE}, {"MinusThree", TRUE, FALSE}, {"Zero", TRUE, FALSE}, {"One", FALSE, TRUE},
        {"Missing", FALSE, FALSE}, {"Missing", TRUE, TRUE}, {"Missing", 7, TRUE},
    };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.GetBool("S", c.key, c.dflt), c.expected);
    }
}

TEST(IniFileTest, DestroyingFlushesEvenWithoutWrites)
{
    // A write through one accessor reaches the disk at the latest when another
    // accessor on the same file, which wrote nothing itself, is destroyed.
    ScratchFolder dir;
    const std::string path = dir / "flush.ini";
    CIniFile writer(path.c_str());
    writer.WriteString("S", "K", "V");
    { CIniFile reader(path.c_str()); }
    EXPECT_NE(ReadFileBytes(path).find("K=V"), std::string::npos);
}
