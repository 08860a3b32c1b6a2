// Hyphenation points from the system's dictionaries, and what a missing or broken one does.
#include "layout/Hyphenator.h"

#include "core/Exception.h"
#include "core/Log.h"

#include "tests/devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Core::SmartPtr;
using Layout::Hyphenator;

TEST(Hyphenator, FindsTheDictionaryPoints) {
    struct Case {
        const char* language;
        const char16_t* word;
        std::vector<uint32_t> points;
    };
    const Case kCases[] = {
        {"en-US", u"hyphenation", {2, 6}},
        {"en_US", u"Extraordinary", {2, 5, 7, 9}},
        // An ISO 8859-1 dictionary: umlauts are one letter.
        {"de", u"Sch\u00FCtzenfest", {5, 8}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.language);
        SmartPtr<Hyphenator> h = Hyphenator::forLanguage(c.language);
        if (h.isNull()) {
            GTEST_SKIP() << "no dictionary for " << c.language;
        }
        EXPECT_EQ(h->hyphenate(c.word), c.points);
    }
    SmartPtr<Hyphenator> english = Hyphenator::forLanguage("en-US");
    ASSERT_FALSE(english.isNull());
    EXPECT_TRUE(english->hyphenate(u"").empty());
    EXPECT_TRUE(english->hyphenate(std::u16string(1000, u'a')).empty());
    EXPECT_TRUE(english
                    ->hyphenate(u"a\xD800"
                                u"bcdefgh")
                    .empty());
}

TEST(Hyphenator, MissingDictionaryWarnsOnceAndBrokenOneThrows) {
    std::vector<std::string> warnings;
    Core::Log::Sink previous =
        Core::Log::setSink([&](Core::Log::Level level, const Core::String& line) {
            if (level == Core::Log::LevelWarning) {
                warnings.push_back(line.toUTF8());
            }
        });
    EXPECT_TRUE(Hyphenator::forLanguage("xx-NOWHERE").isNull());
    EXPECT_TRUE(Hyphenator::forLanguage("xx-NOWHERE").isNull());
    Core::Log::setSink(previous);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("xx-NOWHERE"), std::string::npos);

    const std::string folder = DeviceTests::freshFolder("hyphen-broken");
    const std::string path = folder + "/hyph_broken.dic";
    {
        std::ofstream out(path, std::ios::binary);
        out << "\x89PNG\r\n not a dictionary";
    }
    EXPECT_THROW(Hyphenator::fromFile(path), Core::Exception);
    EXPECT_THROW(Hyphenator::fromFile(folder + "/missing.dic"), Core::Exception);
    std::filesystem::remove_all(folder);
}
