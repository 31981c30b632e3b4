/*
 * Checks the settings store that keeps a fixed table of settings in two INI files in the Sys
 * folder, Main.ini and MultiScreenView.ini. Each test loads, reads and changes settings through
 * CQelConfig, either a fresh object or the shared instance with the free Get/SetConfig* functions.
 * It then saves and compares the files byte for byte with the expected text. A dotted name need
 * not match the file's section and key: "MainFrm.Pssword" is stored as Pwd under [Main], and
 * "MulSView.*" is stored under [Cfg]. The tests pin what missing, damaged, unwritable and
 * control-character input do, and what reaches the log and stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/config.h"
#include "corlane/app_path.h"
#include "corlane/logfile.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using tavrix::test::ReadText;
using tavrix::test::WriteText;

using tavrix::test::ReadFolderText;

namespace {

// Exact text Save writes when every setting holds its table default. Sections and keys follow the
// table's order, not the order in the file that was read.
const char kDefaultMain[] = "[Main]\nLanguage=0\nSingleton=1\nPwd=739146\n"
                            "[MainFrm]\nLeftMargins=0\nBkImageExpMode=3\nAppType=1\n"
                            "[Plan]\nLayout=0\n";
// Booleans are written as true/false even when the file held 0.
const char kDefaultView[] = "[Cfg]\nFitModule=true\nAutoExecute=false\nTransparent=false\n";

std::string SysFile(const std::string& name)
{
    return qz::vok::path::GetSysPath() + "/" + name;
}

// Every test starts from a Sys folder without settings files.
class ConfigTest : public ::testing::Test {
protected:
    // The damaged-file test calls this again for each case, so no file or log text from an earlier
    // case can satisfy a later expectation.
    void SetUp() override
    {
        fs::remove_all(qz::vok::path::GetSysPath());
        fs::remove_all("logs");
        fs::create_directories("logs");
    }
    std::string LogText() { return ReadFolderText("logs"); }
    // Error-level log in the logs folder; tests pass it to a config with SetLog and read its
    // complaints back with LogText.
    qz::vok::logfile log_{"cfg", qz::vok::logfile::LOG_ERROR, "logs", false};
};

} // namespace

// Both loads return false for missing files, yet memory already holds the table defaults, and Save
// creates both files from them.
TEST_F(ConfigTest, FirstStartTakesTheTableDefaultsAndWritesBothFiles)
{
    CQelConfig config;
    config.SetLog(&log_);
    EXPECT_FALSE(config.LoadMain());
    EXPECT_FALSE(config.LoadView());
    EXPECT_EQ(config.GetInt("Main.Singleton", 0), 1);
    EXPECT_EQ(config.GetInt("MainFrm.BkImageExpMode", 99), 3);
    EXPECT_EQ(config.GetString("MainFrm.Pssword", ""), "739146");
    // The table's defaults are in memory: the callers' own never apply.
    EXPECT_FALSE(config.GetBool("MulSView.AutoExecute", true));
    EXPECT_FALSE(config.GetBool("MulSView.Transparent", true));
    // A key outside the table falls back to the caller's default, 42.
    EXPECT_EQ(config.GetInt("No.Such", 42), 42);

    EXPECT_TRUE(config.Save());
    EXPECT_EQ(ReadText(SysFile("Main.ini")), kDefaultMain);
    EXPECT_EQ(ReadText(SysFile("MultiScreenView.ini")), kDefaultView);
    EXPECT_EQ(LogText(), ""); // a missing file is no error
    EXPECT_FALSE(fs::exists(SysFile("Main.ini.bad")));
}

TEST_F(ConfigTest, ValuesRoundTripThroughTheFiles)
{
    WriteText(SysFile("Main.ini"), "[Main]\nLanguage=abc\nSingleton=0\nPwd=secret\nExtra=5\n"
                                   "[MainFrm]\nAppType=99999999999\nLeftMargins=-12\n");
    WriteText(SysFile("MultiScreenView.ini"), "[Cfg]\nFitModule=false\nAutoExecute=0\n");

    CQelConfig& config = CQelConfig::get_instance();
    EXPECT_TRUE(config.Load());
    EXPECT_EQ(config.GetInt("Main.Language", 7), 0); // letters: the table's default
    EXPECT_EQ(config.GetInt("Main.Singleton", 1), 0);
    EXPECT_EQ(config.GetInt("MainFrm.AppType", 0), 1); // out of range: default
    EXPECT_EQ(config.GetInt("MainFrm.LeftMargins", 0), -12);
    EXPECT_EQ(GetConfigString("MainFrm.Pssword", ""), "secret");
    EXPECT_FALSE(GetConfigBool("MulSView.FitModule", true));
    EXPECT_FALSE(GetConfigBool("MulSView.AutoExecute", true));
    EXPECT_FALSE(GetConfigBool("MulSView.Transparent", true));
    EXPECT_EQ(config.GetInt("Main.Extra", -1), -1); // not a setting of the table

    // Setting FitModule back to its default true makes the saved view file equal kDefaultView
    // again.
    SetConfigBool("MulSView.FitModule", true);
    SetConfigString("MainFrm.Pssword", "x");
    // Not a table setting: it reads back from memory, but Save writes nothing for it. Extra=5 from
    // the file is dropped in the same way.
    SetConfigString("Other.Key", "kept in memory only");
    EXPECT_EQ(GetConfigString("Other.Key", ""), "kept in memory only");
    EXPECT_TRUE(config.Save());
    EXPECT_EQ(ReadText(SysFile("Main.ini")), "[Main]\nLanguage=0\nSingleton=0\nPwd=x\n"
                                             "[MainFrm]\nLeftMargins=-12\nBkImageExpMode=3\nAppType=1\n"
                                             "[Plan]\nLayout=0\n");
    EXPECT_EQ(ReadText(SysFile("MultiScreenView.ini")), kDefaultView);

    // "1"/"0" and "true"/"false" both read as booleans; anything else is the default.
    SetConfigString("MulSView.AutoExecute", "1");
    EXPECT_TRUE(GetConfigBool("MulSView.AutoExecute", false));
    // "yes" is no boolean, so the caller's false comes back, and SaveView writes the table default
    // for AutoExecute.
    SetConfigString("MulSView.AutoExecute", "yes");
    EXPECT_FALSE(GetConfigBool("MulSView.AutoExecute", false));
    EXPECT_TRUE(config.SaveView());
    EXPECT_EQ(ReadText(SysFile("MultiScreenView.ini")), kDefaultView);
}

TEST_F(ConfigTest, UnreadableFileIsKeptAsBadAndItsSettingsTakeDefaults)
{
    // Cases are a 16-byte run of non-text bytes, a line without '=', a key given twice, and a
    // section header without its closing bracket. The length is passed explicitly because the
    // bytes include a zero.
    const std::string junk[] = {
        std::string("\x7f"
                    "ELF\x01\x00\x00\xff\xfe junk\n\x03\x04",
                    16),
        "[Main]\nLanguage=1\nthis line has no equals sign\n",
        "[Main]\nLanguage=1\nLanguage=1\n",
        "[Cfg\nAutoExecute=false\n",
    };
    for (const std::string& body : junk) {
        SetUp();
        WriteText(SysFile("Main.ini"), body);
        WriteText(SysFile("MultiScreenView.ini"), body);
        CQelConfig config;
        config.SetLog(&log_);
        testing::internal::CaptureStderr();
        // Load still returns true. It keeps each damaged file's bytes as <name>.bad, warns on
        // stderr and in the log, and uses the defaults.
        EXPECT_TRUE(config.Load());
        // An operator at a terminal hears of it even with the log off.
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("tavrix: config: " + SysFile("Main.ini") + " is damaged"), std::string::npos) << told;
        EXPECT_NE(told.find("kept as " + SysFile("Main.ini") + ".bad\n"), std::string::npos) << told;
        EXPECT_EQ(config.GetInt("Main.Language", 5), 0);
        EXPECT_FALSE(config.GetBool("MulSView.AutoExecute", true));
        EXPECT_EQ(ReadText(SysFile("Main.ini.bad")), body);
        EXPECT_EQ(ReadText(SysFile("MultiScreenView.ini.bad")), body);
        const std::string logged = LogText();
        EXPECT_NE(logged.find("Main.ini.bad"), std::string::npos) << logged;
        EXPECT_NE(logged.find("MultiScreenView.ini.bad"), std::string::npos) << logged;

        // Save writes fresh default files and leaves the .bad copies untouched.
        EXPECT_TRUE(config.Save());
        EXPECT_EQ(ReadText(SysFile("Main.ini")), kDefaultMain);
        EXPECT_EQ(ReadText(SysFile("Main.ini.bad")), body); // still there after the save
    }

    // An empty file is readable and simply holds nothing.
    SetUp();
    WriteText(SysFile("Main.ini"), "");
    CQelConfig config;
    // Unlike a missing file, an empty one makes LoadMain return true.
    EXPECT_TRUE(config.LoadMain());
    EXPECT_EQ(config.GetInt("MainFrm.BkImageExpMode", 0), 3);
    EXPECT_FALSE(fs::exists(SysFile("Main.ini.bad")));
}

TEST_F(ConfigTest, AFileThatCannotBeWrittenDoesNotStopTheOther)
{
    // A folder in the file's place defeats the save even for root.
    fs::create_directories(SysFile("Main.ini"));
    CQelConfig config;
    config.SetLog(&log_);
    EXPECT_FALSE(config.LoadMain()); // not a file: left alone, defaults apply
    EXPECT_TRUE(fs::is_directory(SysFile("Main.ini")));
    EXPECT_EQ(config.GetInt("Main.Singleton", 0), 1);
    // The view file is absent, so it takes defaults; its result is not checked.
    config.LoadView();
    config.SetBool("MulSView.Transparent", false);

    // Save returns false when either file fails, yet still writes the view file and logs "cannot
    // save" for the other.
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(ReadText(SysFile("MultiScreenView.ini")), kDefaultView);
    EXPECT_NE(LogText().find("cannot save"), std::string::npos);
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(qz::vok::path::GetSysPath())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Main.ini" || name == "MultiScreenView.ini") << name;
    }
}

TEST_F(ConfigTest, WhatIsSavedAlwaysLoadsAgain)
{
    // A line end in a value would split it: control characters are left out.
    std::string every;
    // Codes 1 through 31: every control character except zero.
    for (int c = 1; c < 0x20; ++c) {
        every += char(c);
    }
    CQelConfig config;
    config.SetLog(&log_);
    config.LoadMain();
    config.SetString("MainFrm.Pssword", "a" + every + "b");
    ASSERT_TRUE(config.SaveMain());
    CQelConfig back;
    back.SetLog(&log_);
    EXPECT_TRUE(back.LoadMain());
    // All 31 characters are dropped on save, leaving "ab", and the saved file loads without being
    // kept as .bad.
    EXPECT_EQ(back.GetString("MainFrm.Pssword", ""), "ab");
    EXPECT_EQ(back.GetInt("Main.Singleton", 0), 1);
    EXPECT_FALSE(fs::exists(SysFile("Main.ini.bad")));

    // A file that holds them in a value loads without them, as it saves,
    // and without the blanks they leave at the ends.
    WriteText(SysFile("Main.ini"), std::string("[Main]\nPwd=w\0\x01x y \0\n", 20));
    CQelConfig stored;
    EXPECT_TRUE(stored.LoadMain());
    EXPECT_EQ(stored.GetString("MainFrm.Pssword", ""), "wx y");
    // Saving and loading again must give back the same cleaned value.
    ASSERT_TRUE(stored.SaveMain());
    CQelConfig again;
    EXPECT_TRUE(again.LoadMain());
    EXPECT_EQ(again.GetString("MainFrm.Pssword", ""), "wx y");
}
