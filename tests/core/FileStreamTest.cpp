#include "core/FileStream.h"

#include "core/Exception.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Core::FileStream;

TEST(FileStream, MissingPathThrowsNamingThePath) {
    const std::string path = "/no/such/coretest/profile.icc";
    try {
        FileStream stream(path);
        FAIL() << "no exception";
    } catch (const Core::Exception& e) {
        EXPECT_NE(e.getMessage().toUTF8().find(path), std::string::npos) << e.what();
        EXPECT_EQ(e.getSourceName(), Core::String("FileStream"));
    }
}

TEST(FileStream, ReadsMeasuresAndSeeks) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "coretest-fs.bin";
    std::ofstream(path, std::ios::binary) << "0123456789";
    {
        FileStream stream(path.string());
        std::uint8_t buffer[4] = {};
        EXPECT_EQ(stream.read(buffer, 4), 4u);
        EXPECT_EQ(stream.length(), 10);
        EXPECT_EQ(stream.read(buffer, 1), 1u);
        EXPECT_EQ(buffer[0], '4');  // measuring kept the position
        stream.seek(8);
        EXPECT_EQ(stream.read(buffer, 4), 2u);
        stream.seek(10);
        EXPECT_EQ(stream.read(buffer, 4), 0u);
        EXPECT_THROW(stream.seek(11), Core::Exception);
        EXPECT_THROW(stream.seek(-1), Core::Exception);
    }
    std::filesystem::remove(path);
}
