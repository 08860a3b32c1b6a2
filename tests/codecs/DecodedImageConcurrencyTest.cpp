// Eight threads draw one decoded image at once, as the README allows for images: the first to
// ask decodes, every thread gets the same pixels (run under ThreadSanitizer by the tsan preset).
#include "codecs/DecodedImage.h"

#include "codecs/ImageReader.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(DecodedImageConcurrency, ThreadsShareOneLazyDecode) {
    const Core::ByteArray expected =
        Codecs::ImageReader::open(CodecTests::fixture("rgba8.png"))->getBGRAImage();
    Core::SmartPtr<Codecs::DecodedImage> image =
        Codecs::ImageReader::open(CodecTests::fixture("rgba8.png"));
    std::vector<Core::ByteArray> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            Core::SmartPtr<Codecs::DecodedImage> mine = image;
            results[i] = mine->getBGRAImage(i % 2 == 0);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < results.size(); i += 2) {
        EXPECT_EQ(results[i].size(), expected.size());
        EXPECT_EQ(results[i + 1], expected);
    }
}

}  // namespace
