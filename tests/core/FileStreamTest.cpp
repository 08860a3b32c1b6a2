/*
 * Checks that a file stream reads, measures and seeks within a regular file and refuses other
 * paths with an error that names them. The last test also covers the size limit of each file kind,
 * which is held by Application for the whole process, and shows that ByteArray loading obeys the
 * same checks. The files are made in the temporary folder and removed at the end of the tests.
 */
#include "core/FileStream.h"

#include "core/Application.h"
#include "core/ByteArray.h"
#include "core/Exception.h"

#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

using Core::FileStream;

TEST(FileStream, MissingPathThrowsNamingThePath) {
    const std::string path = "/no/such/coretest/profile.icc";
    try {
        FileStream stream(path);
        FAIL() << "no exception";
    } catch (const Core::Exception& e) {
        EXPECT_NE(e.getMessage().toUTF8().find(path), std::string::npos) << e.what();
        // The source name is kept apart from the message, so a caller can tell which class threw
        // without searching the text.
        EXPECT_EQ(e.getSourceName(), Core::String("FileStream"));
    }
}

TEST(FileStream, ReadsMeasuresAndSeeks) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "coretest-fs.bin";
    std::ofstream(path, std::ios::binary) << "0123456789";
    {
        // The inner block closes the stream before the file is removed.
        FileStream stream(path.string());
        std::uint8_t buffer[4] = {};
        EXPECT_EQ(stream.read(buffer, 4), 4u);
        // The position is 4 when the length is taken. The next read must therefore deliver '4'; a
        // length() that left the stream at the end would make it return 0 bytes.
        EXPECT_EQ(stream.length(), 10);
        EXPECT_EQ(stream.read(buffer, 1), 1u);
        EXPECT_EQ(buffer[0], '4');  // measuring kept the position
        stream.seek(8);
        // Only two bytes remain after position 8, so a short read reports 2 and does not throw.
        EXPECT_EQ(stream.read(buffer, 4), 2u);
        // The end itself is a valid position, where a read returns 0. One step further is refused.
        stream.seek(10);
        EXPECT_EQ(stream.read(buffer, 4), 0u);
        EXPECT_THROW(stream.seek(11), Core::Exception);
        EXPECT_THROW(stream.seek(-1), Core::Exception);
    }
    std::filesystem::remove(path);
}

// issue 19: devices, pipes and folders once grew until allocation failed or blocked forever.
TEST(FileStream, OpensOnlyRegularFilesWithinTheLimitOfTheirKind) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "coretest-kinds";
    // A run that was broken off may have left the folder behind, and mkfifo fails if the pipe
    // already exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (folder / "big.ini").string();
    std::ofstream(big, std::ios::binary) << std::string(2048, 'x');

    struct Case {
        const char* name;
        std::string path;
        Core::FileKind kind;
        const char* reason;
    };
    // An ordinary open of a pipe without a writer waits until one appears, so the type has to be
    // found out without such an open. The devices have no end, which a loop reading up to the end
    // would never reach. The last file has 2048 bytes against a limit of 1024.
    const Case kCases[] = {
        {"endless device", "/dev/zero", Core::FileKindSettings, "not a regular file"},
        {"random device", "/dev/urandom", Core::FileKindColorProfile, "not a regular file"},
        {"pipe without a writer", fifo, Core::FileKindResource, "not a regular file"},
        {"folder", folder.string(), Core::FileKindImage, "a folder"},
        {"beyond the limit", big, Core::FileKindSettings, "beyond the limit of 1024 bytes"},
    };
    // Kept so that the limit can be put back below. Otherwise the small one would stay in force
    // for later tests in the same process.
    const std::int64_t previous = Core::Application::getFileSizeLimit(Core::FileKindSettings);
    Core::Application::setFileSizeLimit(Core::FileKindSettings, 1024);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            FileStream stream(c.path, c.kind);
            // FAIL would leave the test here and skip restoring the limit and removing the folder.
            ADD_FAILURE() << "opened";
        } catch (const Core::Exception& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.path), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(e.getSourceName(), Core::String("FileStream"));
        }
    }
    // Loading goes through the same checks, so no byte of the device is read.
    EXPECT_THROW(Core::ByteArray::loadFromFile("/dev/zero", Core::FileKindData), Core::Exception);
    EXPECT_THROW(Core::ByteArray::loadFromUrl("file:///dev/urandom"), Core::Exception);
    // The lowered limit belongs to the settings kind alone, so the same 2048 bytes load as data.
    EXPECT_EQ(Core::ByteArray::loadFromFile(big, Core::FileKindData).size(), 2048u);

    // A negative limit and a kind outside the enumeration are refused by the setter and the getter
    // respectively, not silently adjusted.
    EXPECT_THROW(Core::Application::setFileSizeLimit(Core::FileKindSettings, -1), Core::Exception);
    EXPECT_THROW(Core::Application::getFileSizeLimit(static_cast<Core::FileKind>(9)),
                 Core::Exception);
    Core::Application::setFileSizeLimit(Core::FileKindSettings, previous);
    std::filesystem::remove_all(folder);
}
