/*
 * Checks media objects and 3D models, whose content comes either from bytes in memory or from a
 * file location. The constructor escapes the parameters once; after that, the list, the play
 * option and copies are used as they stand. Content behind a location is read at each call, while
 * the key comes from the location text or from the bytes. Copies share the preview image, which
 * the tests follow through its reference count, but have their own parameters.
 */
#include "drawing/document/MediaObject.h"

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/document/Object3D.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageSourceData.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using Core::ByteArray;
using Core::SmartPtr;
using Core::String;
using Drawing::Image;
using Drawing::MediaObject;
using Drawing::MediaPlayOption;
using Drawing::Object3D;

namespace {

// The smallest image that can stand as a preview; nothing here reads its pixels.
class PreviewImage : public Image {
public:
    PreviewImage() : Image(Drawing::ImageFormatPNG, Drawing::ImageSourceData("preview.png")) {}
    int getFrameCount() override { return 1; }
    ByteArray getBGRAImage() override { return ByteArray(); }
    ByteArray getColorBitmap() override { return ByteArray(); }
    ByteArray getAlphaBitmap() override { return ByteArray(); }
    Drawing::Size getSize() override { return Drawing::Size(1, 1); }
    float getHorizontalResolution() override { return 72; }
    float getVerticalResolution() override { return 72; }
    int getColorDepth() override { return 8; }
    SmartPtr<Drawing::ColorSpace> getColorSpace() override { return nullptr; }
    bool getMinIsWhite() override { return false; }
    bool hasAlpha() override { return false; }
    bool getAlphaMinIsTransparent() override { return true; }
};

// The test library's folder name already ends with a separator, so the file name can be added
// directly.
std::string tempPath(const char* name) {
    return ::testing::TempDir() + name;
}

// Binary mode keeps the byte count equal to the text length on every platform. The stream closes
// on return, so a read that follows sees the whole content.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

}  // namespace

TEST(MediaObject, ParametersAreUriEncodedOnceInStepOrder) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // The "%" has to be escaped before the other characters. If it came last, the "%20" made from
    // a blank would be escaped again and "a b" would end as "a%2520b". Blank, "=", "&", "+" and
    // "%" are replaced; "#?/:;" and characters outside ASCII pass through.
    const Case kCases[] = {
        {"a b", "a%20b"},     {"x=1&y=2", "x%3D1%26y%3D2"},
        {"%20", "%2520"},  // an escape is escaped again, once
        {"5+5%", "5%2B5%25"}, {"", ""},
        {"#?/:;", "#?/:;"},   {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9%20\xE2\x82\xAC"},
        {"%%", "%25%25"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The same text serves as name and value, so one case covers both halves of the pair.
        const MediaObject::ParameterList params = {{c.text, c.text}};
        const MediaObject media("clip.mp4", nullptr, params);
        ASSERT_EQ(media.getParameters().size(), 1u);
        EXPECT_EQ(media.getParameters().front().first.toUTF8(), c.encoded);
        EXPECT_EQ(media.getParameters().front().second.toUTF8(), c.encoded);
        // The caller's list is left as it was.
        EXPECT_EQ(params.front().first.toUTF8(), c.text);
    }
}

TEST(MediaObject, ParametersKeepTheirOrderAndChangesThroughTheListAreNotEncoded) {
    // An empty name or value is kept as an entry and not dropped.
    const MediaObject::ParameterList params = {{"a b", "x=1&y=2"}, {"", "v"}, {"n", ""}};
    MediaObject media(ByteArray{1, 2, 3}, nullptr, params);
    const MediaObject::ParameterList expected = {{"a%20b", "x%3D1%26y%3D2"}, {"", "v"}, {"n", ""}};
    EXPECT_TRUE(media.getParameters() == expected);

    // The list is handed out by reference, and escaping happens only in the constructor, so
    // whoever adds an entry here must escape it first.
    media.getParameters().push_back({"p q", "r"});
    EXPECT_EQ(media.getParameters().back().first.toUTF8(), "p q");

    const MediaObject empty("clip.mp4", nullptr, MediaObject::ParameterList());
    EXPECT_TRUE(empty.getParameters().empty());
}

TEST(MediaObject, CopySharesPreviewAndKeyAndCopiesParameters) {
    SmartPtr<Image> preview(new PreviewImage());
    SmartPtr<MediaObject> media(
        new MediaObject("media/clips/intro.mp4", preview, MediaObject::ParameterList{{"a", "b"}}));
    // The key is the location with each "/" turned into "\\"; the file itself is not needed for
    // it.
    EXPECT_EQ(media->getHashKey().toUTF8(), "media\\clips\\intro.mp4");

    SmartPtr<MediaObject> copy(new MediaObject(*media));
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getPreviewImage().get(), preview.get());
    // The three holders are this test, the original and the copy.
    EXPECT_EQ(preview->getRefCount(), 3);
    EXPECT_EQ(copy->getHashKey().toUTF8(), media->getHashKey().toUTF8());
    // The copy's parameters are its own, and copying does not encode them again.
    copy->getParameters().front().second = "changed";
    EXPECT_EQ(media->getParameters().front().second.toUTF8(), "b");

    // Begins with bytes, no preview and another parameter, so the assignment has to replace every
    // part.
    SmartPtr<MediaObject> assigned(new MediaObject(ByteArray{9}, nullptr, {{"x y", "1"}}));
    *assigned = *media;
    EXPECT_EQ(assigned->getRefCount(), 1);
    EXPECT_EQ(assigned->getPreviewImage().get(), preview.get());
    EXPECT_EQ(assigned->getHashKey().toUTF8(), media->getHashKey().toUTF8());
    EXPECT_EQ(assigned->getParameters().front().first.toUTF8(), "a");
}

TEST(MediaObject, AutoPlayStartsAtZeroAndIsSetThroughTheReference) {
    MediaObject media("clip.mp4", nullptr, {});
    EXPECT_EQ(static_cast<int>(media.getAutoPlay()), 0);
    // The getter returns a reference, and assigning to it is how the option is set here.
    media.getAutoPlay() = static_cast<MediaPlayOption>(2);
    EXPECT_EQ(static_cast<int>(media.getAutoPlay()), 2);
    const MediaObject copy(media);
    EXPECT_EQ(static_cast<int>(copy.getAutoPlay()), 2);
}

TEST(MediaObject, BytesComeFromMemoryOrFromTheLocationAtEachCall) {
    const ByteArray data{0x00, 0x01, 0xFE};
    const MediaObject inMemory(data, nullptr, {});
    EXPECT_EQ(inMemory.getBytes(), data);
    // In-memory media gets the same key as an image source over the same bytes.
    EXPECT_EQ(inMemory.getHashKey().toUTF8(), Drawing::ImageSourceData(data).getHashKey().toUTF8());

    const std::string path = tempPath("drawing_media_clip.bin");
    writeFile(path, "first");
    const MediaObject fromFile(String(path), nullptr, {});
    // "first" has 5 bytes and "second!" has 7, so the length alone shows which content was read.
    EXPECT_EQ(fromFile.getBytes().size(), 5u);
    writeFile(path, "second!");
    EXPECT_EQ(fromFile.getBytes().size(), 7u);  // not cached
    std::remove(path.c_str());
}

TEST(Object3D, KeepsSourcePreviewAndLightingScheme) {
    SmartPtr<Image> preview(new PreviewImage());
    const std::string path = tempPath("drawing_model.u3d");
    writeFile(path, "U3D");

    SmartPtr<Object3D> model(new Object3D(String(path), preview, "  Night Lights "));
    // The scheme name is kept exactly as given, with its blanks and without a check against known
    // names.
    EXPECT_EQ(model->getLightingSchemeName().toUTF8(), "  Night Lights ");
    EXPECT_EQ(model->getHashKey().toUTF8(), String(path).replaceAll("/", "\\").toUTF8());
    // Has to come before the file is removed, since the bytes are read from the location when
    // asked for. The key and the copy below still work without the file.
    EXPECT_EQ(model->getBytes().size(), 3u);
    std::remove(path.c_str());

    // The trailing zero is part of the content and must not end it early.
    const ByteArray data{'U', '3', 'D', 0};
    SmartPtr<Object3D> inMemory(new Object3D(data, nullptr, ""));
    EXPECT_EQ(inMemory->getBytes(), data);
    EXPECT_TRUE(inMemory->getPreviewImage().isNull());

    SmartPtr<Object3D> copy(new Object3D(*model));
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getPreviewImage().get(), preview.get());
    EXPECT_EQ(copy->getHashKey().toUTF8(), model->getHashKey().toUTF8());
    *copy = *inMemory;
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getBytes(), data);
    // Only this test and the model still hold the preview: the copy gave up its share when the
    // in-memory object, which has none, was assigned to it.
    EXPECT_EQ(preview->getRefCount(), 2);
}
