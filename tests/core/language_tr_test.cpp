/*
 * Checks the caption table read from an XML file of Tr elements, each with CHN and ENG attributes
 * and an optional Role. CLanguageTr::Load takes a mode and a path; only mode 1 translates, and
 * text without a usable entry comes back unchanged. The shared instance backs the free functions
 * TranslateText and Tr, so reloading it with another mode changes what they return.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/language_tr.h"

namespace fs = std::filesystem;

namespace {

// The table file as the program finds it: Sys/ under the working directory.
std::string WriteTable(const std::string& body)
{
    fs::create_directories("Sys");
    const std::string path = "Sys/LanguageTr.xml";
    // Written in binary, so the bytes reach the file exactly as given.
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

// Built with fromUtf8 so the UTF-8 bytes of the literal become the intended characters.
const QString kOk = QString::fromUtf8("确定");
const QString kCancel = QString::fromUtf8("取消");

} // namespace

TEST(LanguageTr, TranslatesOnlyInEnglishModeAndOnlyWhatItHas)
{
    const std::string path = WriteTable("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<LanguageTr>\n"
                                        "  <Tr CHN=\"确定\" ENG=\"OK\"/>\n"
                                        "  <Tr CHN=\"取消\" ENG=\"Cancel\"/>\n"
                                        "  <Tr CHN=\"取消\" ENG=\"Abort\"/>\n"
                                        "  <Other CHN=\"关闭\" ENG=\"Close\"/>\n"
                                        "  <Tr CHN=\"\" ENG=\"Empty\"/>\n"
                                        "  <Tr CHN=\"打开\" ENG=\"\"/>\n"
                                        "  <Tr CHN=\"保存\"/>\n"
                                        "  <!-- a comment -->\n"
                                        "</LanguageTr>\n");
    qel::CLanguageTr table;
    ASSERT_TRUE(table.Load(1, path));
    EXPECT_EQ(table.GetMode(), 1);

    // Modes 0 and 2 leave text alone; only mode 1 looks it up.
    EXPECT_EQ(table.Translate(kOk, 0), kOk);
    EXPECT_EQ(table.Translate(kOk, 1), QString("OK"));
    EXPECT_EQ(table.Translate(kOk, 2), kOk);
    EXPECT_EQ(table.Translate(kCancel, 1), QString("Abort")); // the later entry wins
    // Only Tr elements count, and an entry with an empty or missing ENG does not translate.
    EXPECT_EQ(table.Translate(QString::fromUtf8("关闭"), 1), QString::fromUtf8("关闭"));
    EXPECT_EQ(table.Translate(QString::fromUtf8("打开"), 1), QString::fromUtf8("打开"));
    EXPECT_EQ(table.Translate(QString::fromUtf8("保存"), 1), QString::fromUtf8("保存"));
    // The entry with an empty CHN does not map empty text to "Empty".
    EXPECT_EQ(table.Translate(QString(), 1), QString());
    EXPECT_EQ(table.Translate(QString::fromUtf8("未知"), 1), QString::fromUtf8("未知"));

    // MakeKey appends "_ENG" in mode 1 only.
    EXPECT_EQ(qel::CLanguageTr::MakeKey(kOk, 1), QString::fromUtf8("确定_ENG"));
    EXPECT_EQ(qel::CLanguageTr::MakeKey(kOk, 0), kOk);
    EXPECT_EQ(qel::CLanguageTr::MakeKey(kOk, 2), kOk);

    qel::CLanguageTr& global = qel::CLanguageTr::get_instance();
    ASSERT_TRUE(global.Load(1, path));
    // TranslateText follows the shared instance's mode: OK in mode 1, the Chinese again after
    // reloading with 0.
    EXPECT_EQ(TranslateText(kOk), QString("OK"));
    ASSERT_TRUE(global.Load(0, path));
    EXPECT_EQ(TranslateText(kOk), kOk);
}

TEST(LanguageTr, BadFilesLeaveAnEmptyTableAndKeepTheMode)
{
    // Each bad load follows a good one, so the table must lose the entries it already held.
    const std::string good = WriteTable("<LanguageTr><Tr CHN=\"确定\" ENG=\"OK\"/></LanguageTr>");
    const struct {
        const char* name;
        const char* body; // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"malformed", "<LanguageTr><Tr CHN=\"确定\" ENG=\"OK\"></LanguageTr>"},
        {"truncated", "<LanguageTr><Tr CHN=\"确"},
        {"empty", ""},
        {"binary", "\x01\xff\xfe\x00junk"},
        {"wrong root", "<Captions><Tr CHN=\"确定\" ENG=\"OK\"/></Captions>"},
    };
    for (const auto& c : cases) {
        qel::CLanguageTr table;
        ASSERT_TRUE(table.Load(1, good));
        const std::string path = "Sys/Bad.xml";
        // Removed first, so the missing case cannot see the file of an earlier case.
        fs::remove(path);
        if (c.body) {
            std::ofstream(path, std::ios::binary) << std::string(c.body);
        }
        EXPECT_FALSE(table.Load(1, path)) << c.name;
        // The failed load still keeps the mode it was called with, 1, yet the empty table leaves
        // the text untranslated.
        EXPECT_EQ(table.GetMode(), 1) << c.name;
        EXPECT_EQ(table.Translate(kOk, 1), kOk) << c.name;
    }
}

TEST(LanguageTr, ARoleHasItsOwnEnglishElseThePlainOne)
{
    const std::string path = WriteTable("<LanguageTr><Tr CHN=\"设置\" ENG=\"Set\"/>"
                                        "<Tr CHN=\"设置\" Role=\"menu\" ENG=\"Settings…\"/>"
                                        "<Tr CHN=\"轮巡\" Role=\"steps\" ENG=\"Steps\"/></LanguageTr>");
    qel::CLanguageTr& table = qel::CLanguageTr::get_instance();
    ASSERT_TRUE(table.Load(1, path));
    // A role without an entry gets the plain English, a plain lookup no role's.
    const char* const cases[][3] = {{"设置", "", "Set"},
                                    {"设置", "menu", "Settings…"},
                                    {"设置", "steps", "Set"},
                                    {"轮巡", "steps", "Steps"},
                                    {"轮巡", "", "轮巡"}};
    for (const auto& c : cases)
        EXPECT_EQ(Tr(c[0], c[1]).toStdString(), c[2]) << c[0] << " " << c[1];
    // Mode 0 turns off role lookups as well.
    ASSERT_TRUE(table.Load(0, path));
    EXPECT_EQ(Tr("设置", "menu").toStdString(), "设置");
}
