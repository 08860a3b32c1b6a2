// The spot-colour table: its line rules, the lookup by name, and the once-only build of the
// process-wide table from the resource.
#include "drawing/color/SpotColorMap.h"

#include "core/Application.h"
#include "core/ByteArray.h"
#include "core/InputStream.h"
#include "drawing/color/SpotColorMapper.h"

#include "tests/support/CorePrinters.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using Core::SmartPtr;
using Core::String;
using namespace Drawing;

namespace {

// Loads the text straight into a new map, without the resource and without cache(), which is why
// the build counter stays at 0 in the tests that use it.
SmartPtr<SpotColorMap> mapOf(const char* text) {
    SmartPtr<SpotColorMap> map(new SpotColorMap());
    map->loadFromText(text);
    return map;
}

// The marker keeps a missing entry apart from a function whose key is an empty string.
std::string keyOf(const SmartPtr<SpotColorFunction>& f) {
    return f.isNull() ? std::string("<none>") : f->getHashKey().toUTF8();
}

// The table that the library's resource holds, read here independently of the mapper.
SmartPtr<SpotColorMap> tableOfTheResource() {
    SmartPtr<Core::InputStream> stream =
        Core::Application::loadNonEncryptedResource("SpotColors.txt");
    SmartPtr<SpotColorMap> map(new SpotColorMap());
    map->loadFromBytes(Core::ByteArray::loadFromStream(*stream));
    return map;
}

}  // namespace

TEST(SpotColorMap, LineRules) {
    // The last line has no line break after it and must still be read. The "\r" before a line
    // break has to go with the trimming, or it would end up in the function text.
    SmartPtr<SpotColorMap> map = mapOf(
        "# comment=rgb(1, 2, 3)\n"
        "\n"
        "   \n"
        "Ink One=cmyk(100, 10, 0, 10)\n"
        "Ink Two=rgb(249, 66, 58)\n"
        "Ink Three =cmyk(100, 80, 0, 40)\n"
        "  # not a comment=rgb(4, 5, 6)\n"
        "Odd=rgb(7, 8, 9)=tail\n"
        "A=B=rgb(1, 1, 1)\n"
        "No equals sign rgb(1, 2, 3)\n"
        "Broken=rgb(1, 2)\n"
        "Twice=rgb(1, 0, 0)\n"
        "twice=rgb(2, 0, 0)\n"
        "Windows=rgb(3, 0, 0)\r\n"
        "  Padded  =rgb(5, 0, 0)  ");
    struct Case {
        const char* name;
        const char* key;
    };
    // For "Odd" the function text is "rgb(7, 8, 9)=tail", and what follows the closing bracket is
    // ignored. "A=B=rgb(1, 1, 1)" gives the name "A" and the text "B=rgb(1, 1, 1)", which does not
    // parse, so the line leaves no entry at all. Keys begin with "000" for the black start colour,
    // or "0000" for cmyk.
    const Case kCases[] = {
        {"INK ONE", "000010.100.1"},
        {"INK TWO", "0002496658"},
        {"INK THREE ", "000010.800.4"},
        {"INK THREE", "<none>"},
        {"# COMMENT", "<none>"},
        {"# NOT A COMMENT", "000456"},   // "#" after blanks is part of the name
        {"ODD", "000789"},               // split at the first "="
        {"A", "<none>"},                 // "B=rgb(...)" is not a function
        {"A=B", "<none>"},
        {"BROKEN", "<none>"},
        {"TWICE", "000200"},             // the later line wins
        {"WINDOWS", "000300"},
        {"PADDED  ", "000500"},          // leading blanks trimmed with the line, inner kept
        {"Ink Two", "<none>"},           // the map holds upper-case names only
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyOf(map->getFunction(c.name)), c.key);
    }
    // The eight are both plain inks, "INK THREE " with its blank, "# NOT A COMMENT", "ODD",
    // "TWICE" counted once, "WINDOWS" and "PADDED  ".
    EXPECT_EQ(map->getFunctions().size(), 8u);
    EXPECT_EQ(map->getCacheCount(), 0);
}

// Looks at the parts one by one because a key runs its numbers together: "10.100.1" alone does not
// show where one ink ends and the next begins.
TEST(SpotColorMap, ExampleLineGivesACMYKFunction) {
    SmartPtr<ExponentialSpotColorFunction> f = Core::dynamicPointerCast<ExponentialSpotColorFunction>(
        mapOf("Ink One=cmyk(100, 10, 0, 10)")->getFunction("INK ONE"));
    ASSERT_FALSE(f.isNull());
    SmartPtr<CMYKColor> end = Core::dynamicPointerCast<CMYKColor>(f->getEndColor());
    ASSERT_FALSE(end.isNull());
    EXPECT_EQ(end->getC(), 1.0);
    EXPECT_EQ(end->getM(), 0.1);
    EXPECT_EQ(end->getY(), 0.0);
    EXPECT_EQ(end->getK(), 0.1);
    EXPECT_EQ(f->getColorSpace()->getType(), ColorSpaceTypeCMYK);
}

TEST(SpotColorMap, InvalidUTF8IsDecodedAsFarAsItGoes) {
    // Each of the two bad bytes in the first name becomes one replacement character. The lone
    // "\xC3" must not swallow the line break after it, or "Good" would get a stray character in
    // front and not be found. The last line breaks off before its closing bracket and gives no
    // entry.
    const char text[] = "Bad\xFF\xFEName=rgb(1, 2, 3)\n\xC3\nGood=rgb(4, 5, 6)\nCut=rgb(7, \xE2\x82";
    SmartPtr<SpotColorMap> map(new SpotColorMap());
    // The length leaves out the terminating zero that the compiler adds to the literal.
    map->loadFromBytes(Core::ByteArray(reinterpret_cast<const uint8_t*>(text), sizeof(text) - 1));
    EXPECT_EQ(keyOf(map->getFunction("GOOD")), "000456");
    EXPECT_EQ(keyOf(map->getFunction(String(u"BAD\uFFFD\uFFFDNAME"))), "000123");
    EXPECT_EQ(map->getFunctions().size(), 2u);

    SmartPtr<SpotColorMap> empty(new SpotColorMap());
    empty->loadFromBytes(Core::ByteArray());
    EXPECT_TRUE(empty->getFunctions().empty());
}

TEST(SpotColorMapper, LooksUpTheShippedTableByName) {
    const char* const kFound[] = {"Warm Red", "WARM RED", "warm red", "wArM rEd"};
    SmartPtr<SpotColorFunction> first = SpotColorMapper::getFunction("Warm Red");
    ASSERT_FALSE(first.isNull());
    for (const char* name : kFound) {
        SCOPED_TRACE(name);
        // Compares addresses, not keys: every spelling must lead to the one stored function. The
        // map holds upper-case names, so the mapper has to raise the case before it looks up.
        EXPECT_EQ(SpotColorMapper::getFunction(name).get(), first.get());
    }
    // Only case is evened out. Blanks count, so a name with one blank too many or too few is
    // simply not found, and the answer is null, not an exception.
    const char* const kMissing[] = {"Warm Red ", " Warm Red", "WarmRed", "", "No Such Ink"};
    for (const char* name : kMissing) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SpotColorMapper::getFunction(name).isNull());
    }
    EXPECT_FALSE(SpotColorMapper::getFunction("Process Blue").isNull());
    EXPECT_FALSE(SpotColorMapper::getFunction("screen blue").isNull());
}

TEST(SpotColorMapper, ShippedTableIsWellFormed) {
    // Every ink line of the shipped file parses, under a name without stray blanks.
    const SmartPtr<SpotColorMap> table = tableOfTheResource();
    // A lower bound, so inks can be added to the resource without changing this test.
    EXPECT_GE(table->getFunctions().size(), 30u);
    for (const auto& entry : table->getFunctions()) {
        SCOPED_TRACE(entry.first.toUTF8());
        // Blanks before the "=" stay in the name when a line is read, so a stray one in the
        // resource would hide the ink from a lookup by its plain name.
        EXPECT_EQ(entry.first, entry.first.trim());
        EXPECT_NO_THROW(entry.second->toRGB(0.5f));
    }
}

// Eight threads ask at once. Whichever test ran first, the table must have been read exactly
// once, every thread must see the same function objects, and the table must hold what the
// resource holds.
TEST(SpotColorMapperConcurrency, BuiltOnceAndSharedByEveryThread) {
    // The last name is the one that must be missing; the checks below rely on that position.
    const char* const kNames[] = {"Warm Red", "process blue", "LEAF GREEN", "Rich Black",
                                  "No Such Ink"};
    constexpr int kThreads = 8;
    constexpr int kNameCount = 5;
    // Sized before the threads start, so that each thread writes only to its own element and no
    // lock is needed.
    std::vector<std::vector<const SpotColorFunction*>> seen(kThreads);
    std::vector<const SpotColorMap*> maps(kThreads, nullptr);
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            // Holds every thread back until all eight are running, so that their first lookups
            // overlap. Without it the first thread could finish before the last one starts.
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            for (int round = 0; round < 50; ++round) {
                for (int n = 0; n < kNameCount; ++n) {
                    SmartPtr<SpotColorFunction> f = SpotColorMapper::getFunction(kNames[n]);
                    // The first round records one pointer per name, in order; the later 49 rounds
                    // only compare with it. The pointers are never followed, just compared.
                    if (round == 0) {
                        seen[t].push_back(f.get());
                    } else if (seen[t][n] != f.get()) {
                        seen[t][n] = nullptr;  // a different object: fails below
                    }
                }
            }
            maps[t] = SpotColorMapper::getMap().get();
        });
    }
    for (std::thread& thread : threads) {
        // After the joins the main thread may read what the workers wrote without further locking.
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kNameCount));
        EXPECT_EQ(maps[t], maps[0]);
        for (int n = 0; n < kNameCount - 1; ++n) {
            EXPECT_NE(seen[t][n], nullptr);
            EXPECT_EQ(seen[t][n], seen[0][n]);
        }
        EXPECT_EQ(seen[t][kNameCount - 1], nullptr);
    }

    SmartPtr<const SpotColorMap> map = SpotColorMapper::getMap();
    EXPECT_EQ(map.get(), maps[0]);
    // Counts builds over the whole process, so it must be 1 even when other tests used the mapper
    // earlier.
    EXPECT_EQ(map->getCacheCount(), 1);

    const SmartPtr<SpotColorMap> expected = tableOfTheResource();
    ASSERT_EQ(map->getFunctions().size(), expected->getFunctions().size());
    // Walks both tables side by side, which needs them to iterate in the same order. The size
    // assertion above keeps this iterator from running past the end.
    auto held = map->getFunctions().begin();
    for (const auto& entry : expected->getFunctions()) {
        SCOPED_TRACE(entry.first.toUTF8());
        EXPECT_EQ(held->first, entry.first);
        EXPECT_EQ(held->second->getHashKey(), entry.second->getHashKey());
        ++held;
    }
}

// issue 19: an empty or unreadable table in the resource folder once left every spot colour
// without its function, silently.
TEST(SpotColorMap, UnusableTableInTheResourceFolderGivesWayToTheBuiltInOneWithAWarning) {
    // Counted before the resource folder is changed, as this number is what each fallback is
    // measured against.
    const std::size_t builtIn = tableOfTheResource()->getFunctions().size();
    ASSERT_GT(builtIn, 0u);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "drawingtest-spotcolors";
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each one puts
        // its own kind of unusable table at the given path.
        void (*make)(const std::filesystem::path& table);
        const char* warning;
    };
    const Case kCases[] = {
        {"empty file", [](const std::filesystem::path& table) { std::ofstream(table.string()); },
         "holds no spot colour"},
        {"comments only",
         [](const std::filesystem::path& table) { std::ofstream(table.string()) << "# none\n"; },
         "holds no spot colour"},
        {"folder in its place",
         [](const std::filesystem::path& table) { std::filesystem::create_directories(table); },
         "cannot be used"},
        {"device in its place",
         [](const std::filesystem::path& table) {
             // This device never reaches an end of file, so reading it whole would not finish. The
             // table has to be turned down by its file type before any read.
             std::filesystem::create_symlink("/dev/zero", table);
         },
         "not a regular file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The previous case, or a run that stopped early, may have left a file, folder or link at
        // the table's path, and the next case could not be set up over it.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.make(folder / "SpotColors.txt");
        Core::Application::setResourceDirectory(folder.string());
        // The capture must exist before cache() runs. A new map is used because the mapper's
        // shared table is built only once per process and would not read this folder.
        const LogCapture log;
        SmartPtr<SpotColorMap> map(new SpotColorMap());
        map->cache();
        // Put back before the checks: the ASSERT below leaves the test when it fails, and the
        // changed folder would then stay in force for later tests.
        Core::Application::setResourceDirectory(String());
        EXPECT_EQ(map->getFunctions().size(), builtIn);
        const std::vector<std::string> warnings = log.warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("using the built-in table"), std::string::npos) << warnings[0];
    }
    std::filesystem::remove_all(folder);
}
