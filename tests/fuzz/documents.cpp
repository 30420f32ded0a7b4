// Content documents as any text: a scene document, a template document or an asset document of one of the
// game's asset types is built, or refused with a message naming the document; built objects live through
// two frames. Input: the kind (1 byte), then the document. Types that start the start-up road (managed
// runtime, store, network) are not registered: only the engine's, the model's, the sound's and the game's.
#include <filesystem>
#include <typeindex>

#include "app/demo/DemoBehaviours.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/DocumentReader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Template.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteTable.h"
#include "engine/tween/Tween.h"
#include "game/GameTypes.h"
#include "model/BattleInfo.h"
#include "model/CardInfo.h"
#include "model/GameInfo.h"
#include "model/ModelTypes.h"
#include "sound/SoundInfo.h"
#include "sound/SoundTypes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// The built content folder, seen through links, with a folder of its own for the document under test.
std::string PrepareContent() {
    fs::path content = fs::path(fuzz::ScratchDir()) / "content";
    fs::create_directories(content / "fuzz");
    for (const auto& entry : fs::directory_iterator(TILECARDS_CONTENT_DIR))
        fs::create_symlink(entry.path(), content / entry.path().filename());
    fuzz::WriteFile((content / "fuzz/Empty.json").string(), R"({"objects": []})");
    return content.string();
}

const std::type_index kAssetTypes[] = {typeid(CardInfo),         typeid(GameInfo),        typeid(BattleInfo),
                                       typeid(SoundInfo),        typeid(SoundCollectionInfo),
                                       typeid(engine::AudioMixerState), typeid(engine::SpriteTable),
                                       typeid(engine::SpriteSettings)};

bool In(long long value, long long low, long long high) { return value >= low && value <= high; }

// What a loaded card, run or battle document may hold: amounts 0-99, counts 0-50, boards of 1 to 8 a side; a
// cooldown and starting stocks of at least 1 when given, and 0, their default, when left out.
bool WithinBounds(std::type_index type, const void* asset) {
    if (type == typeid(CardInfo)) {
        auto& c = *static_cast<const CardInfo*>(asset);
        return In(c.costNum, 0, 99) && In(c.productionNum, 0, 99) && In(c.specialBonusNum, 0, 99);
    }
    if (type == typeid(GameInfo)) {
        auto& g = *static_cast<const GameInfo*>(asset);
        for (auto& entry : g.startingHand)
            if (!entry.value1 || !In(entry.value2, 0, 50)) return false;
        return In(g.numberOfCardsInHand, 0, 50) && In(g.tileCooldown, 0, 50) && In(g.startingFood, 0, 99) &&
               In(g.startingGold, 0, 99) && In(g.startingArmy, 0, 99) &&
               In(g.maxPercentOfResourceIncomeFromTotalPower, 0, 100);
    }
    if (type == typeid(BattleInfo)) {
        auto& b = *static_cast<const BattleInfo*>(asset);
        for (auto& entry : b.amountOfTerrains)
            if (!In(entry.value2, 0, 50)) return false;
        for (int point : b.crownAuthorityBreakingPoints)
            if (!In(point, 0, 99)) return false;
        return In(b.boardDimension.x, 1, 8) && In(b.boardDimension.y, 1, 8) && In(b.startingCrownAuthority, 1, 99) &&
               In(b.crownPowerDamage, 0, 99) && In(b.startingCrownPower, 0, 99) &&
               In(b.crownPowerGrowthDuration, 0, 50) && In(b.minCrownPowerGrowthDuration, 1, 50) &&
               In(b.crownPowerGrowthAccelerationDuration, 0, 50);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string content = [] {
        fuzz::QuietLog();
        std::string dir = PrepareContent();
        engine::Paths::SetContentDir(dir);
        engine::RegisterEngineTypes();
        engine::reflect::InstallDocumentLoader();
        RegisterModelTypes();
        RegisterSoundTypes();
        RegisterGameTypes();
        app::RegisterDemoTypes();
        engine::SceneManager::SetBuildScenes({{"Empty", dir + "/fuzz/Empty.json"}, {"Fuzz", dir + "/fuzz/Doc.json"}});
        return dir;
    }();
    if (size < 1) return 0;
    fuzz::WriteFile(content + "/fuzz/Doc.json", fuzz::AsText(data + 1, size - 1));

    const int kind = data[0] % 3;
    if (kind == 0) {
        engine::SceneManager::LoadScene("Fuzz");
    } else if (kind == 1) {
        engine::SceneManager::LoadScene("Empty");
        if (auto t = engine::Assets::Load<engine::Template>("fuzz/Doc")) engine::Instantiate(*t);
    } else {
        std::string error;
        const std::type_index type = kAssetTypes[(data[0] / 3) % std::size(kAssetTypes)];
        auto asset = engine::Assets::LoadUntyped(type, "fuzz/Doc", error);
        if (!asset && error.empty()) __builtin_trap();
        if (asset && !WithinBounds(type, asset.get())) __builtin_trap();
    }
    for (int i = 0; i < 2; ++i) engine::Engine::Step(1.0 / 64.0);

    engine::Engine::Reset();
    engine::Tweens::Clear();
    engine::Input::Reset();
    engine::Assets::ClearCache();
    return 0;
}
