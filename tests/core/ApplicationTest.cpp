/*
 * Exercises the settings and resources that Application keeps for the whole program. Settings come
 * either from direct calls or from a file, and are then read back as booleans, with the log
 * captured to count the warnings. Resources are looked up first in a folder set at run time and
 * then in the built-in copy. Because this state outlives a single test, tests remove the keys they
 * stored and put the resource folder back. Files are written to temporary folders that vanish with
 * the test.
 */
#include "core/Application.h"

#include "core/ByteArray.h"
#include "core/Exception.h"

#include "tests/support/CorePrinters.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Core::Application;
using Core::String;

namespace {

// A folder in the temporary folder, removed with everything in it when the test ends.
class TemporaryFolder {
public:
    // The folder is emptied first because a run that was killed leaves its files behind. The name
    // is fixed, so each use needs a name of its own: creating a second folder with the same name
    // would delete the first.
    explicit TemporaryFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("coretest-" + name)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& content) const {
        // Binary mode keeps \r\n and \n exactly as given, which the line-ending cases need. The
        // stream is a temporary, so it is closed at the end of this statement and the content is
        // in the file before the path is returned.
        std::ofstream(path / name, std::ios::binary) << content;
        return (path / name).string();
    }
    std::string text() const { return path.string(); }

private:
    std::filesystem::path path;
};

std::string readAll(const Core::SmartPtr<Core::InputStream>& stream) {
    const Core::ByteArray bytes = Core::ByteArray::loadFromStream(*stream);
    // Builds the string from pointer and size, so zero bytes inside the content do not cut it
    // short.
    return std::string(reinterpret_cast<const char*>(bytes.ptr()), bytes.size());
}

// Restores the built-in resources however the test ends.
struct ResourceDirectoryReset {
    // Being a destructor, this also runs when an ASSERT returns early or an exception leaves the
    // test, so the folder setting does not leak into later tests.
    ~ResourceDirectoryReset() { Application::setResourceDirectory(String()); }
};

}  // namespace

TEST(Application, BooleanSettingsParseAndFallBack) {
    // Each value is read with both defaults. A recognised word gives the same answer twice, while
    // a missing or unusable one gives back the default.
    struct Case {
        const char* value;  // nullptr: no such setting
        bool whenDefaultFalse;
        bool whenDefaultTrue;
        bool warns;
    };
    // Case and surrounding blanks do not matter, including a trailing \r. The whole word has to
    // match, so \"truest\" is not taken for \"true\". Unusable text falls back to the default with
    // a warning; a missing setting does so silently.
    const Case kCases[] = {
        {nullptr, false, true, false},  {"true", true, true, false},
        {"TRUE", true, true, false},    {" Yes ", true, true, false},
        {"on", true, true, false},      {"1", true, true, false},
        {"false", false, false, false}, {"No", false, false, false},
        {"OFF\r", false, false, false}, {"0", false, false, false},
        {"maybe", false, true, true},   {"", false, true, true},
        {"2", false, true, true},       {"truest", false, true, true},
    };
    const String key = "CoreTest.Boolean";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
        if (c.value != nullptr) {
            Application::setConfigValue(key, c.value);
        } else {
            // A null value cannot be stored, so the key is removed to make sure that no value is
            // present.
            Application::removeConfigValue(key);
        }
        // A fresh capture for each case, so that only the warnings of the two reads below are
        // counted.
        LogCapture log;
        EXPECT_EQ(Application::getBoolConfigValue(key, false), c.whenDefaultFalse);
        EXPECT_EQ(Application::getBoolConfigValue(key, true), c.whenDefaultTrue);
        // Two warnings because the value is read twice and each read reports it; a repeated
        // warning is not held back.
        EXPECT_EQ(log.warnings().size(), c.warns ? 2u : 0u);
        if (c.warns) {
            EXPECT_NE(log.warnings()[0].find(std::string("\"") + c.value + "\""), std::string::npos)
                << log.warnings()[0];
        }
    }
    Application::removeConfigValue(key);
}

TEST(Application, SettingsFileIsReadLineByLine) {
    const TemporaryFolder folder("settings-good");
    // Puts the special cases into one file: a UTF-8 byte order mark, both line endings, a comment,
    // empty and blank lines, a leading tab, and a last line without a line end. The mark is a
    // literal of its own because a hex escape takes in all the hex digits that follow, and the C
    // of CoreTest is one.
    const std::string path = folder.write("good.ini",
                                          "\xEF\xBB\xBF"
                                          "CoreTest.First = yes\r\n"
                                          "# CoreTest.Second = yes\n"
                                          "\n"
                                          "   \t\n"
                                          "\tCoreTest.Third=off\r\n"
                                          "CoreTest.Fourth = a = b");
    Application::loadConfigFile(path);
    // The key is found only if the byte order mark was dropped from the start of the line.
    EXPECT_TRUE(Application::getBoolConfigValue("CoreTest.First", false));
    EXPECT_FALSE(Application::getBoolConfigValue("CoreTest.Second", false));
    EXPECT_FALSE(Application::getBoolConfigValue("CoreTest.Third", true));
    LogCapture log;
    // The line is split at its first equals sign, so the value is \"a = b\". That is not a
    // boolean, so the default comes back and the warning quotes the whole value.
    EXPECT_TRUE(Application::getBoolConfigValue("CoreTest.Fourth", true));
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("\"a = b\""), std::string::npos) << log.warnings()[0];
    for (const char* key : {"CoreTest.First", "CoreTest.Third", "CoreTest.Fourth"}) {
        Application::removeConfigValue(key);
    }
}

TEST(Application, MalformedSettingsLineNamesFileAndLineAndKeepsNothing) {
    const TemporaryFolder folder("settings-bad");
    struct Case {
        const char* name;
        const char* content;
        const char* where;
    };
    const Case kCases[] = {
        {"no equals sign", "CoreTest.Kept = yes\nCoreTest.Broken\nCoreTest.After = yes\n", ":2:"},
        {"empty key", "CoreTest.Kept = yes\n\n  = yes\n", ":3:"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write("bad.ini", c.content);
        try {
            Application::loadConfigFile(path);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(path + c.where), std::string::npos) << e.what();
        }
        // CoreTest.Kept stands before the broken line and is well formed, yet it must not be
        // stored: a file is taken over completely or not at all.
        EXPECT_FALSE(Application::getBoolConfigValue("CoreTest.Kept", false));
        EXPECT_FALSE(Application::getBoolConfigValue("CoreTest.After", false));
    }
    EXPECT_THROW(Application::loadConfigFile(folder.text() + "/missing.ini"), Core::Exception);
}

TEST(Application, ResourceNamesWithPathsAreRefused) {
    // The backslash form has to throw wherever the test runs, not only where a backslash separates
    // folders.
    const char* const kNames[] = {"../x", "a/b", "a\\b", "..", "", "/etc/passwd"};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Application::loadNonEncryptedResource(name), Core::Exception);
    }
}

TEST(Application, ResourceFolderComesFirstThenTheBuiltInCopy) {
    const ResourceDirectoryReset reset;
    std::ifstream shipped(std::string(DRAWING_RESOURCE_DIR) + "/SpotColors.txt", std::ios::binary);
    // The extra parentheses around the first argument are needed; without them this would declare
    // a function instead of a string.
    const std::string builtIn((std::istreambuf_iterator<char>(shipped)),
                              std::istreambuf_iterator<char>());
    // A file that could not be opened would give an empty string here, and the comparisons below
    // would have nothing to compare with.
    ASSERT_FALSE(builtIn.empty());

    const TemporaryFolder folder("resources");
    folder.write("SpotColors.txt", "Mine = rgb(1,2,3)\n");
    Application::setResourceDirectory(folder.text());
    EXPECT_EQ(readAll(Application::loadNonEncryptedResource("SpotColors.txt")),
              "Mine = rgb(1,2,3)\n");
    // A folder given with a trailing slash must work the same way.
    Application::setResourceDirectory(folder.text() + "/");
    EXPECT_EQ(readAll(Application::loadNonEncryptedResource("SpotColors.txt")),
              "Mine = rgb(1,2,3)\n");

    const TemporaryFolder empty("resources-empty");
    // The folder exists but does not hold the file, so the lookup goes on to the built-in copy.
    Application::setResourceDirectory(empty.text());
    EXPECT_EQ(readAll(Application::loadNonEncryptedResource("SpotColors.txt")), builtIn);
    Application::setResourceDirectory(String());
    EXPECT_EQ(readAll(Application::loadNonEncryptedResource("SpotColors.txt")), builtIn);
}

TEST(Application, MissingResourceThrows) {
    try {
        Application::loadNonEncryptedResource("NoSuchResource.txt");
        FAIL() << "no exception";
    } catch (const Core::Exception& e) {
        EXPECT_EQ(e.getSourceName(), String("Application"));
        EXPECT_NE(std::string(e.what()).find("NoSuchResource.txt"), std::string::npos);
    }
}

// issue 19: a binary file named as settings once printed its whole first line, bytes and all.
TEST(Application, BadSettingsLineIsQuotedShortAndPrintable) {
    const TemporaryFolder folder("settings-binary");
    // The line is 202 bytes long: two unprintable ones and 200 letters.
    const std::string line = "\x01\x7F" + std::string(200, 'z');
    const std::string path = folder.write("binary.ini", line + "\n");
    try {
        Application::loadConfigFile(path);
        FAIL() << "no exception";
    } catch (const Core::Exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Application::loadConfigFile: " + path + ":1:"), std::string::npos)
            << text;
        // The quote stops after 80 bytes of the line, the two control bytes and 78 letters. The
        // limit counts bytes of the file, not the four characters each escape takes up in the
        // message. The dots after the closing quote mark the cut.
        EXPECT_NE(text.find("found \"\\x01\\x7F" + std::string(78, 'z') + "\"..."),
                  std::string::npos)
            << text;
        // One more letter in a row would mean that the quote ran past its limit.
        EXPECT_EQ(text.find(std::string(79, 'z')), std::string::npos) << text;
    }
    // This device yields zero bytes without end and never a line break, so loading has to give up
    // by itself and cannot wait for the end of the line or file.
    EXPECT_THROW(Application::loadConfigFile("/dev/zero"), Core::Exception);
}

// A resource in the folder that cannot be opened is an error, not a silent fall-back.
TEST(Application, UnusableResourceInTheFolderThrowsAndTheBuiltInCopyStaysReachable) {
    const ResourceDirectoryReset reset;
    const TemporaryFolder folder("resources-unusable");
    // A folder with the resource's name: something is there to be found, but it cannot be read as
    // a file.
    std::filesystem::create_directories(folder.text() + "/SpotColors.txt");
    Application::setResourceDirectory(folder.text());
    try {
        Application::loadNonEncryptedResource("SpotColors.txt");
        FAIL() << "a folder was opened as a resource";
    } catch (const Core::Exception& e) {
        EXPECT_NE(std::string(e.what()).find(folder.text() + "/SpotColors.txt"), std::string::npos)
            << e.what();
    }
    // The unusable entry is still in place and the folder still set, so this shows that the
    // built-in lookup does not go through the folder.
    EXPECT_FALSE(readAll(Application::loadBuiltinResource("SpotColors.txt")).empty());
    EXPECT_THROW(Application::loadBuiltinResource("NoSuchResource.txt"), Core::Exception);
}
