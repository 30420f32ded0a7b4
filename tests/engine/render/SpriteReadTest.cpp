// Sprites read from files: their pixels are read when a frame first draws them (several at once), dropped once
// a texture holds them, never read again while it does, and a file that cannot be read is one error and a
// transparent sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "engine/core/Scene.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

class SpriteRead : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        dir = tempDir + "/images";
        std::filesystem::create_directories(dir);
    }
    // A w x h image whose every pixel is (seed, x, y, 255).
    std::string WriteImage(const std::string& name, uint8_t seed, int w = 5, int h = 3) {
        PixelImage image{w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.rgba.insert(image.rgba.end(), {seed, uint8_t(x), uint8_t(y), 255});
        std::string path = dir + "/" + name + ".png", error;
        EXPECT_TRUE(SavePng(image, path, error)) << error;
        return path;
    }
    // Rewrites the header of the PNG at `path` to claim this size (with the header's checksum made to match).
    static void ClaimSize(const std::string& path, uint32_t width, uint32_t height) {
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        auto put = [&](size_t at, uint32_t v) {
            const unsigned char b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
            bytes.replace(at, 4, reinterpret_cast<const char*>(b), 4);
        };
        put(16, width);
        put(20, height);
        put(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::shared_ptr<Sprite> Load(const std::string& path) {
        std::string error;
        auto sprite = Sprite::LoadFile(path, error);
        EXPECT_TRUE(sprite) << error;
        return sprite;
    }
    Image* Show(const std::shared_ptr<Sprite>& sprite) {
        if (!canvas) canvas = MakeCanvas("Canvas");
        Image* image = MakeImage(canvas, "image", {1, 1, 1, 1});
        image->sprite = sprite;
        return image;
    }

    std::string dir;
    GameObject* canvas = nullptr;
};

TEST_F(SpriteRead, PixelsAreReadWhenFirstDrawnThenDroppedAndNotReadAgainWhileTheTextureLives) {
    auto sprite = Load(WriteImage("a", 7));
    EXPECT_EQ(sprite->Width(), 5);
    EXPECT_EQ(sprite->Height(), 3);
    EXPECT_TRUE(sprite->PixelsPending()) << "loading reads only the header";
    Show(sprite);
    Frames(1);
    EXPECT_EQ(backend->Uploads(), 1);
    // Pending again after an upload means that the pixels were dropped from memory; the upload
    // counted above shows that they had been read.
    EXPECT_TRUE(sprite->PixelsPending()) << "the texture holds the pixels";
    Frames(3);
    EXPECT_EQ(backend->Uploads(), 1);
    EXPECT_TRUE(sprite->PixelsPending()) << "a drawn sprite's pixels were read again";
    // Asked for, they come back from the file.
    EXPECT_EQ(std::vector<uint8_t>(sprite->Pixels().end() - 4, sprite->Pixels().end()),
              (std::vector<uint8_t>{7, 4, 2, 255}));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(SpriteRead, ARendererWithoutBackEndReadsWhatItWouldDrawAndTheFirstDrawnFrameUploadsIt) {
    // The frames run while the window opens: they read the pixels, and the window's first frame only uploads.
    auto sprite = Load(WriteImage("early", 5));
    Renderer& early = Renderer::Install(nullptr);
    SceneManager::SetActiveScene(&SceneManager::CreateScene("Early"));
    Show(sprite);
    Frames(2);
    EXPECT_FALSE(sprite->PixelsPending()) << "the prepared frames did not read the pixels";
    EXPECT_FALSE(log->Contains("first frame of scene")) << "a frame that draws nothing was reported drawn";
    std::filesystem::remove(dir + "/early.png");  // read again, it would come out transparent with an error

    auto b = std::make_unique<NullBackend>(glm::ivec2(800, 600));
    // Ownership moves to the renderer below, so the raw pointer is kept to look at the uploads and
    // calls afterwards.
    NullBackend* window = b.get();
    early.SetBackend(std::move(b));
    Frames(1);
    EXPECT_EQ(window->Uploads(), 1);
    ASSERT_EQ(window->Calls().size(), 1u);
    EXPECT_EQ(window->TextureSize(window->Calls()[0].texture), glm::ivec2(5, 3));
    EXPECT_EQ(log->Count(LogLevel::Info, "first frame of scene \"Early\""), 1u);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(SpriteRead, ATextureLongUndrawnGoesAndComesBackFromItsFileWhileMadePixelsKeepTheirs) {
    auto fromFile = Load(WriteImage("screen", 9));
    auto made = WhiteSprite();
    Image* a = Show(fromFile);
    Image* b = Show(made);
    Frames(1);
    ASSERT_EQ(backend->LiveTextures(), 2u);
    a->GetGameObject().SetActive(false);
    b->GetGameObject().SetActive(false);
    // The limit lies between 30 and 90 undrawn frames: both textures are still live after these
    // 30, and the file's texture is gone after 60 more.
    Frames(30);
    EXPECT_EQ(backend->LiveTextures(), 2u) << "a screen shown again soon keeps its textures";
    Frames(60);
    EXPECT_EQ(backend->LiveTextures(), 1u) << "only the texture of the sprite made in code stays";
    a->GetGameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(backend->LiveTextures(), 2u);
    // Two uploads in the first frame and one more when the file's sprite returns.
    EXPECT_EQ(backend->Uploads(), 3);
    EXPECT_TRUE(fromFile->PixelsPending());
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

// Notes how many textures are alive, the new one counted, whenever one is made.
class PeakBackend : public NullBackend {
public:
    using NullBackend::NullBackend;
    TextureId CreateTexture(int width, int height, const uint8_t* rgba) override {
        most = std::max(most, LiveTextures() + 1);
        return NullBackend::CreateTexture(width, height, rgba);
    }
    size_t most = 0;
};

TEST_F(SpriteRead, AnImageGivenAnotherSpriteGivesBackTheOldTextureBeforeTheNewOneIsMade) {
    // An animation's frames swapped on one image would otherwise hold two full-size textures at each swap.
    auto b = std::make_unique<PeakBackend>(glm::ivec2(800, 600));
    PeakBackend* peak = b.get();
    Renderer::Install(std::move(b));
    backend = peak;
    Image* image = Show(Load(WriteImage("frame0", 1)));
    Frames(1);
    for (int i = 1; i <= 3; ++i) {
        image->sprite = Load(WriteImage("frame" + std::to_string(i), uint8_t(1 + i)));
        Frames(1);
        EXPECT_EQ(peak->LiveTextures(), 1u);
    }
    EXPECT_EQ(peak->Uploads(), 4);
    EXPECT_EQ(peak->most, 1u);
}

TEST_F(SpriteRead, WhatLiesUnderAnOpaqueImageOverTheWholeScreenIsNeitherReadNorDrawn) {
    // A hidden backdrop would otherwise be read and kept uploaded under every screen that covers it.
    std::vector<uint8_t> holed(4 * 4 * 4, 255);
    holed[3] = 0;  // one transparent pixel
    struct Case {
        const char* name;
        bool fromFile;  // the cover an opaque image read from a file, else one with a transparent pixel
        float alpha;
        glm::vec2 size;
        bool hides;
    } cases[] = {
        {"opaque over the whole screen", true, 1.0f, {800, 600}, true},
        {"larger than the screen", true, 1.0f, {900, 700}, true},
        {"fading", true, 0.5f, {800, 600}, false},
        {"a pixel short", true, 1.0f, {800, 599}, false},
        {"with a transparent pixel", false, 1.0f, {800, 600}, false},
    };
    auto belowDrawn = [&] {
        bool drawn = false;
        for (const auto& call : backend->Calls())
            drawn |= call.texture && backend->TextureSize(call.texture) == glm::ivec2(5, 3);
        return drawn;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* under = Show(Load(WriteImage("below", 3)));
        Image* over = MakeImage(canvas, "cover", {1, 1, 1, c.alpha}, {0, 0}, c.size);
        over->sprite = c.fromFile ? Load(WriteImage("cover", 4, 8, 6)) : Sprite::FromPixels(4, 4, holed);
        int uploads = backend->Uploads();
        Frames(1);
        EXPECT_EQ(backend->Uploads() - uploads, c.hides ? 1 : 2) << "what is hidden is not read";
        EXPECT_EQ(belowDrawn(), !c.hides);
        // Uncovered, what was below is read and drawn.
        over->GetGameObject().SetActive(false);
        Frames(1);
        EXPECT_TRUE(belowDrawn());
        under->GetGameObject().SetActive(false);
        Frames(100);
    }
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(SpriteRead, ManyAreReadTogetherWithTheSamePixelsAsOneByOne) {
    std::vector<std::shared_ptr<Sprite>> together, alone;
    std::vector<Sprite*> raw;
    for (int i = 0; i < 12; ++i) {
        // Sizes run from 3 x 2 at i = 0 to 14 x 5 at i = 11 and seeds from 10 to 21, so pixels
        // stored into the wrong sprite would show in their number or their first byte.
        std::string path = WriteImage("s" + std::to_string(i), uint8_t(10 + i), 3 + i, 2 + i % 4);
        together.push_back(Load(path));
        alone.push_back(Load(path));
        raw.push_back(together.back().get());
    }
    raw.push_back(raw.front());  // named twice, read once
    Sprite::ReadPixels(raw);
    for (size_t i = 0; i < together.size(); ++i) {
        SCOPED_TRACE(i);
        // This has to come before Pixels(), which itself reads a pending file and would hide one
        // that ReadPixels left out. The sprites in alone are read by that route, one at a time.
        EXPECT_FALSE(together[i]->PixelsPending());
        EXPECT_EQ(together[i]->Pixels(), alone[i]->Pixels());
        EXPECT_EQ(together[i]->Pixels()[0], 10 + i);
    }
}

// Counts the files decoded; throws for a file whose name has "throws" in it, as a decoder out of memory might.
std::atomic<int> decodes{0};
bool CountingDecoder(const std::string& path, int width, int height, std::vector<uint8_t>& rgba,
                     std::string& error) {
    decodes.fetch_add(1);
    if (path.find("throws") != std::string::npos) throw std::bad_alloc();
    return ReadPngRgba(path, width, height, rgba, error);
}

struct DecoderSwap {
    Sprite::PixelDecoder previous = Sprite::SetPixelDecoder(&CountingDecoder);
    DecoderSwap() { decodes = 0; }
    ~DecoderSwap() { Sprite::SetPixelDecoder(previous); }
};

TEST_F(SpriteRead, ReadsStartedInTheBackgroundAreTakenByWhoeverAsksFirstAndNoFileIsReadTwice) {
    DecoderSwap swap;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 6; ++i) sprites.push_back(Load(WriteImage("bg" + std::to_string(i), uint8_t(20 + i))));
    auto asked = sprites;
    asked.push_back(sprites[0]);      // named twice
    asked.push_back(WhiteSprite());   // nothing to read
    asked.push_back(nullptr);
    Sprite::BackgroundRead reads = Sprite::ReadPixelsInBackground(asked);
    EXPECT_TRUE(sprites[0]->PixelsPending()) << "the main thread was given pixels it did not ask for yet";

    // Asked for before the collection: by the sprite itself, by a frame, and by a batch that holds one anew.
    EXPECT_EQ(sprites[0]->Pixels()[0], 20);
    Show(sprites[1]);
    Frames(1);
    EXPECT_EQ(backend->Uploads(), 1);
    auto fresh = Load(WriteImage("fresh", 99));
    Sprite::ReadPixels({sprites[2].get(), fresh.get()});
    EXPECT_EQ(fresh->Pixels()[0], 99);

    reads.Collect();
    EXPECT_TRUE(reads.Done());
    for (size_t i = 0; i < sprites.size(); ++i) {
        SCOPED_TRACE(i);
        if (i != 1) {  // the texture keeps the drawn one's pixels
            EXPECT_FALSE(sprites[i]->PixelsPending());
            EXPECT_EQ(sprites[i]->Pixels()[0], 20 + i);
        }
    }
    EXPECT_EQ(decodes, 7) << "each file once";
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(SpriteRead, AnExceptionInADecodeIsThatFilesErrorAndTheOthersAreRead) {
    DecoderSwap swap;
    auto bad = Load(WriteImage("throws", 1, 4, 4));
    auto good = Load(WriteImage("good", 2));
    Show(bad);
    Show(good);
    Frames(1);
    EXPECT_EQ(log->Count(LogLevel::Error, "Sprite: cannot read the image " + bad->name + ": std::bad_alloc"), 1u);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_EQ(bad->Pixels(), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(backend->Uploads(), 2);
    EXPECT_EQ(good->Pixels()[0], 2);
}

TEST_F(SpriteRead, AnImageNotSeenIsNotRead) {
    auto hidden = Load(WriteImage("hidden", 1));
    auto faded = Load(WriteImage("faded", 2));
    // Two ways to be invisible while still active: the image's own alpha, and the alpha of a group
    // on its object.
    Show(hidden)->color.a = 0;
    Show(faded)->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0;
    Frames(2);
    EXPECT_TRUE(hidden->PixelsPending());
    EXPECT_TRUE(faded->PixelsPending());
    EXPECT_EQ(backend->Uploads(), 0);
}

TEST_F(SpriteRead, AFileThatCannotBeReadIsOneErrorNamingItAndDrawsTransparent) {
    std::string path = WriteImage("broken", 3, 40, 40);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The header stays whole; the image data is garbage.
    size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    for (size_t i = data + 4; i < data + 14; ++i) bytes[i] = '\xff';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    auto sprite = Load(path);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Width(), 40);
    Show(sprite);
    Frames(3);
    EXPECT_EQ(log->Count(LogLevel::Error, "cannot read the image " + path), 1u);
    // Drawn transparent without a buffer of the image's size: one transparent pixel.
    EXPECT_EQ(sprite->Pixels(), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(sprite->Width() * sprite->Height(), 1);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u) << "read again";
}

TEST_F(SpriteRead, ChangedPixelsAreTheSpritesOwnAndStayAfterUpload) {
    auto sprite = Load(WriteImage("own", 5));
    // Byte 0 goes from the seed 5 to 99 before the first frame. The file no longer matches, so
    // dropping the pixels after the upload, as for an unchanged sprite, would lose the 99.
    sprite->MutablePixels()[0] = 99;
    sprite->MarkChanged();
    Show(sprite);
    Frames(1);
    EXPECT_FALSE(sprite->PixelsPending());
    EXPECT_EQ(sprite->Pixels()[0], 99);
}

TEST_F(SpriteRead, AMissingOrOversizedFileIsALoadErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(Sprite::LoadFile(dir + "/none.png", error));
    EXPECT_NE(error.find("cannot read the image " + dir + "/none.png"), std::string::npos) << error;
    struct Case {
        uint32_t width, height;
        const char* refusal;  // none: the header is taken
    };
    const Case cases[] = {
        {20000, 20000, "20000 x 20000 pixels, more than 16384 on a side"},
        {16384, 16384, "16384 x 16384 pixels, more than the 16777216 (4096 x 4096)"},
        {8192, 4096, "8192 x 4096 pixels, more than the 16777216"},
        {4096, 4096, nullptr},
        {16384, 1024, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string path = WriteImage("claims", 1, 1, 1);
        ClaimSize(path, c.width, c.height);
        error.clear();
        auto sprite = Sprite::LoadFile(path, error);
        if (!c.refusal) {
            EXPECT_TRUE(sprite) << error;
            continue;
        }
        EXPECT_FALSE(sprite);
        EXPECT_NE(error.find("cannot read the image " + path), std::string::npos) << error;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST_F(SpriteRead, PixelsHeldAtOnceStayWithinTheBudget) {
    // One colour: a small file of 4096 x 4096 pixels, 64 MiB when read.
    PixelImage image{4096, 4096, std::vector<uint8_t>(size_t{4096} * 4096 * 4, 200)};
    std::string path = dir + "/large.png", error;
    ASSERT_TRUE(SavePng(image, path, error)) << error;
    image.rgba = {};
    const size_t each = size_t{4096} * 4096 * 4;
    const size_t heldBefore = PngPixelBytesHeld();
    std::vector<std::vector<uint8_t>> held;
    while (PngPixelBytesHeld() + each <= kPngPixelBudgetBytes) {
        held.emplace_back();
        ASSERT_TRUE(ReadPngRgba(path, 4096, 4096, held.back(), error)) << error;
    }
    std::vector<uint8_t> over;
    EXPECT_FALSE(ReadPngRgba(path, 4096, 4096, over, error));
    EXPECT_NE(error.find("past 256 MiB"), std::string::npos) << error;
    EXPECT_TRUE(over.empty());
    // Given back, the pixels can be read again; a sprite gives its own back when it drops them.
    held.pop_back();
    ReturnPngPixels(each);
    EXPECT_TRUE(ReadPngRgba(path, 4096, 4096, over, error)) << error;
    ReturnPngPixels(each * (held.size() + 1));
    EXPECT_EQ(PngPixelBytesHeld(), heldBefore);
    {
        auto sprite = Load(path);
        Show(sprite);
        Frames(1);
        EXPECT_EQ(PngPixelBytesHeld(), heldBefore) << "dropped once in a texture";
        sprite->Pixels();
        EXPECT_EQ(PngPixelBytesHeld(), heldBefore + each);
        for (auto* image : canvas->GetComponentsInChildren<Image>(true)) image->sprite.reset();
        Frames(1);
    }
    EXPECT_EQ(PngPixelBytesHeld(), heldBefore) << "given back when the sprite goes";
}

}  // namespace
