/*
 * Covers how a SoundInfo chooses among its clips and how sound documents are read from JSON.
 * SoundInfoTest builds its sounds in code and needs neither a player nor files. SoundDocumentTest
 * writes documents and small clips into a temporary content directory and loads them through
 * Assets, checking the values on success and the error text on failure.
 */
#include "sound/SoundInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/audio/AudioFile.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "sound/SoundTypes.h"
#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::MakeClip;
using soundtest::MakeSound;

namespace {

class SoundInfoTest : public testsupport::EngineTest {
protected:
    // `stranger` is put in no sound, so it stands for a clip that a list does not know.
    SoundClip a = MakeClip("a", 0.1), b = MakeClip("b", 0.1), c = MakeClip("c", 0.1), stranger = MakeClip("x", 0.1);
};

TEST_F(SoundInfoTest, AnAssetWithoutClipsYieldsNoClip) {
    auto sound = MakeSound(ESoundType::Music, true, {});
    // Saved to show that the calls below leave the shared generator alone; a draw made for nothing
    // would shift the random numbers that follow.
    RandomState before = Random::GetState();
    EXPECT_EQ(sound->RandomClip(), nullptr);
    EXPECT_EQ(sound->FirstClip(), nullptr);
    EXPECT_EQ(sound->Clip(5), nullptr);
    EXPECT_EQ(sound->NextPlaylistClip(nullptr), nullptr);
    EXPECT_FALSE(sound->HasClip(a));
    EXPECT_FALSE(sound->HasClip(nullptr));
    EXPECT_FALSE(sound->IsMusicPlaylist());
    EXPECT_EQ(Random::GetState(), before) << "no draw is made without clips";
}

TEST_F(SoundInfoTest, OnlyLoopingMusicWithTwoOrMoreClipsIsAPlaylist) {
    // Music type, looping and at least two clips are all needed. The first two rows meet all
    // three, and each later row breaks exactly one of them.
    struct Case {
        const char* name;
        ESoundType type;
        bool looping;
        int clips;
        bool playlist;
    } cases[] = {
        {"looping music, three clips", ESoundType::Music, true, 3, true},
        {"looping music, two clips", ESoundType::Music, true, 2, true},
        {"looping music, one clip", ESoundType::Music, true, 1, false},
        {"music played once, three clips", ESoundType::Music, false, 3, false},
        {"looping ambient, three clips", ESoundType::Ambient, true, 3, false},
        {"looping effect, three clips", ESoundType::SFX, true, 3, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<SoundClip> clips{a, b, c};
        // Cuts the list of three down to its first clips, so `a` is in the list in each case.
        clips.resize(static_cast<size_t>(t.clips));
        auto sound = MakeSound(t.type, t.looping, clips);
        EXPECT_EQ(sound->IsMusicPlaylist(), t.playlist);
        // Without a playlist the answer is null even when the sound holds further clips, so a
        // caller cannot step through an ordinary sound by mistake.
        EXPECT_EQ(sound->NextPlaylistClip(a), t.playlist ? b : nullptr);
    }
}

TEST_F(SoundInfoTest, NextPlaylistClipFollowsTheClipsAndWrapsRound) {
    auto playlist = MakeSound(ESoundType::Music, true, {a, b, c});
    EXPECT_EQ(playlist->NextPlaylistClip(a), b);
    EXPECT_EQ(playlist->NextPlaylistClip(b), c);
    // Clip 2 is the last of three, so the step after it goes back to clip 0.
    EXPECT_EQ(playlist->NextPlaylistClip(c), a);
    EXPECT_EQ(playlist->NextPlaylistClip(stranger), b) << "a clip not in the list counts as the first";
    EXPECT_EQ(playlist->NextPlaylistClip(nullptr), b);
    EXPECT_TRUE(playlist->HasClip(c));
    EXPECT_FALSE(playlist->HasClip(stranger));
}

TEST_F(SoundInfoTest, ASeededClipIsTheSameEveryTimeAndLeavesTheGameDrawsAlone) {
    auto sound = MakeSound(ESoundType::SFX, false, {a, b, c});
    // The reference draw is taken with no clip chosen in between. The same seed is then set again
    // and two seeded clips are asked for before the draw, so a difference can come from Clip
    // alone.
    Random::InitState(1234);
    int expected = Random::Range(0, 1000);

    Random::InitState(1234);
    SoundClip first = sound->Clip(5);
    SoundClip second = sound->Clip(5);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Random::Range(0, 1000), expected) << "the game's next draw is what it would have been";

    std::set<SoundClip> picked;
    // The set drops repeats, so it holds between one and three clips. A choice that ignored the
    // seed would leave just one after the 20 tries.
    for (int seed = 0; seed < 20; ++seed) picked.insert(sound->Clip(seed));
    EXPECT_GT(picked.size(), 1u) << "the seed chooses the clip";
}

class SoundDocumentTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterEngineTypes();
        RegisterSoundTypes();
        // Built after the base SetUp, which prepares the temporary directory.
        content = tempDir + "/content";
        Paths::SetContentDir(content);
        Assets::ClearCache();
        std::filesystem::create_directories(content + "/clips");
        // The clips have to exist on disk, since a document that names a missing clip fails to
        // load. Each is mono with 4800 samples at 48000 Hz, or 0.1 s.
        for (const char* name : {"one", "two"})
            ASSERT_TRUE(WriteAudioFile(content + "/clips/" + name + ".wav", std::vector<float>(4800, 0.25f), 1, 48000,
                                       AudioFileFormat::Wav));
    }
    void TearDown() override {
        Assets::ClearCache();
        EngineTest::TearDown();
    }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement and
    // a load may follow at once. It makes no directories: a folder in the address must exist
    // already.
    void Write(const std::string& address, const std::string& text) { std::ofstream(content + "/" + address + ".json") << text; }
    std::string content;
};

TEST_F(SoundDocumentTest, ALoadedSoundStartsWithoutResumeMemoryWhateverWasSavedWithIt) {
    // The resume fields hold a plausible time and a clip that exists, so their being empty after
    // the load cannot come from a bad value.
    Write("map", R"({"type":"SoundInfo","clips":["clips/one","clips/two"],"volumeScale":0.6,"randomizePitch":true,
                     "soundType":"Music","isLooping":true,"isResumable":true,"resumeFromNewTrack":true,
                     "resumedTime":12.5,"resumedClip":"clips/two"})");
    std::string error;
    auto sound = Assets::Load<SoundInfo>("map", &error);
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_EQ(sound->resumedTime, 0.0f);
    EXPECT_EQ(sound->resumedClip, nullptr);
    EXPECT_FLOAT_EQ(sound->volumeScale, 0.6f);
    EXPECT_EQ(sound->type, ESoundType::Music);
    EXPECT_TRUE(sound->randomizePitch && sound->isLooping && sound->isResumable && sound->resumeFromNewTrack);
    ASSERT_EQ(sound->Clips().size(), 2u);
    EXPECT_EQ(sound->FirstClip()->Name(), "clips/one");
    EXPECT_TRUE(sound->IsMusicPlaylist());
}

TEST_F(SoundDocumentTest, BadSoundDocumentsFailNamingTheField) {
    // Each document has one bad value and leaves the other fields out, so the error has a single
    // cause. `field` is the key used in the document, such as soundType, not the C++ member, which
    // is called type.
    struct Case {
        const char* document;
        const char* field;
    } cases[] = {
        {R"({"type":"SoundInfo","volumeScale":1.5})", "volumeScale"},
        {R"({"type":"SoundInfo","soundType":"Loud"})", "soundType"},
        {R"({"type":"SoundInfo","clips":["clips/missing"]})", "clips"},
        {R"({"type":"SoundCollectionInfo","minDelay":-1})", "minDelay"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // A fresh address for each case, so that no case can meet a document or cached result of
        // the one before.
        std::string address = "bad" + std::to_string(n++);
        Write(address, c.document);
        std::string error;
        // Load needs its type at compile time, so the document's text decides which of the two
        // calls is made.
        bool collection = std::string(c.document).find("Collection") != std::string::npos;
        bool loaded = collection ? Assets::Load<SoundCollectionInfo>(address, &error) != nullptr
                                 : Assets::Load<SoundInfo>(address, &error) != nullptr;
        EXPECT_FALSE(loaded);
        // The message must name the file as well as the field, so that an author can find the
        // mistake.
        EXPECT_NE(error.find(address + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

}  // namespace
