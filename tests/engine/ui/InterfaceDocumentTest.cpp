/*
 * Builds interface scenes from JSON text and checks what comes out: field values, calls wired from
 * controls to methods, and errors for bad values. The fixture registers the component types first,
 * then writes the text to a scene file under a temporary content folder and loads it by name
 * through SceneManager. One test drives the loaded controls with mouse input over several frames.
 * The other expects a refused load and reads the reason from the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Bump is registered under its name so a document can wire a control to it; count is not
// registered as a field, so here it changes through calls alone.
class Counter : public Component {
public:
    int count = 0;
    void Bump() { ++count; }
    static void RegisterType() { reflect::Component<Counter>("Counter").Method("Bump", &Counter::Bump); }
};

// Something drawn, so the pointer can hit it (the real images and labels live elsewhere).
class Box : public Graphic {
public:
    static void RegisterType() { reflect::Component<Box>("Box"); }
};

class Eased : public Component {
public:
    Ease ease = Ease::Linear;
    static void RegisterType() { reflect::Component<Eased>("Eased").Field("ease", &Eased::ease); }
};

class InterfaceDocuments : public uitest::UiTest {
protected:
    // The order matters: the base set-up makes a canvas and event system in code, which are then
    // cleared, and types are registered before a document names them. With canvas null, Panel
    // needs an explicit parent here, since its default parent is read through canvas.
    void SetUp() override {
        UiTest::SetUp();
        SceneManager::Clear();  // the document brings its own canvas and event system
        canvas = nullptr;
        eventSystem = nullptr;
        RegisterEngineTypes();
        Counter::RegisterType();
        Box::RegisterType();
        Eased::RegisterType();
        content = tempDir + "/content";
        Paths::SetContentDir(content);
    }
    // Gives null when the document is refused. Each call overwrites the same file and build list,
    // so one test can load several documents in turn.
    Scene* Load(const std::string& doc) {
        std::filesystem::create_directories(content + "/scenes");
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before LoadScene reads it.
        std::ofstream(content + "/scenes/ui.json") << doc;
        SceneManager::SetBuildScenes({{"Ui", "scenes/ui.json"}});
        SceneManager::LoadScene("Ui");
        return SceneManager::GetSceneByName("Ui");
    }
    std::string content;
};

// The test below picks the roots by position: 0 EventSystem, 1 Counter, 2 Canvas, 3 Tile. The
// slider names its fillRect by path, although Fill appears later in the text than the slider does.
const char* kScene = R"({"objects":[
  {"name":"EventSystem","components":[{"type":"EventSystem","dragThreshold":5}]},
  {"name":"Counter","components":[{"type":"Counter"}]},
  {"name":"Canvas","rect":{},"components":[{"type":"Canvas"}],"children":[
    {"name":"Row","rect":{"sizeDelta":[400,100]},"components":[{"type":"HorizontalLayoutGroup","spacing":10,
       "padding":{"left":5},"childAlignment":"MiddleLeft"}],"children":[
      {"name":"Play","rect":{"sizeDelta":[100,40]},"components":[{"type":"Box"},
         {"type":"Button","onClick":[{"target":"Counter","method":"Bump"}]}]},
      {"name":"Info","rect":{"sizeDelta":[100,40]},"components":[{"type":"Box"},
         {"type":"EventTrigger","pointerEnter":[{"target":"Counter","method":"Bump"}]}]}]},
    {"name":"Cards","rect":{"sizeDelta":[300,300]},"components":[{"type":"GridLayoutGroup","cellSize":[50,70],
       "constraint":"FixedColumnCount","constraintCount":3}]},
    {"name":"Bar","rect":{"sizeDelta":[200,20]},"components":[{"type":"Slider","maxValue":10,"value":25,
       "fillRect":"Canvas/Bar/Fill"}],"children":[{"name":"Fill","rect":{}}]}]},
  {"name":"Tile","components":[{"type":"BoxCollider","center":[0,1,0],"size":[2,2,2]},
     {"type":"Eased","ease":"OutElastic"}]}
]})";

}  // namespace

TEST_F(InterfaceDocuments, AuthoredControlsAreWiredToMethodsAndKeepTheirFields) {
    Scene* scene = Load(kScene);
    ASSERT_NE(scene, nullptr) << log->Texts(LogLevel::Error).front();
    auto roots = scene->GetRootGameObjects();
    auto* counter = roots[1]->GetComponent<Counter>();
    Transform& ui = roots[2]->GetTransform();
    auto* play = dynamic_cast<RectTransform*>(ui.Find("Row/Play"));
    auto* info = dynamic_cast<RectTransform*>(ui.Find("Row/Info"));
    ASSERT_TRUE(play && info);
    Frames(1);  // the row lays itself out

    auto* button = play->GetGameObject().GetComponent<Button>();
    button->onClick.AddListener([] {});
    button->onClick.RemoveAllListeners();  // run-time listeners go, the wired call stays
    Input::SetMousePosition(CenterOf(play));
    Frames(1);
    // Press and release fall within one frame and must still count as one click.
    Input::PressMouse();
    Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(counter->count, 1);
    Input::SetMousePosition(CenterOf(info));
    Frames(1);
    EXPECT_EQ(counter->count, 2) << "the trigger's wired enter";
    // Both are 100 wide with spacing 10, so the centres lie 50 + 10 + 50 = 110 apart; the left
    // padding shifts both alike.
    EXPECT_NEAR(CenterOf(info).x - CenterOf(play).x, 110.0f, 1e-3f);

    auto* slider = ui.Find("Bar")->GetGameObject().GetComponent<Slider>();
    EXPECT_EQ(slider->GetValue(), 10.0f) << "an authored value is clamped on creation";
    // The value 25 was cut to the maximum of 10, so the fill reaches the full width. Reading
    // through fillRect also needs its path to have been resolved.
    EXPECT_EQ(slider->fillRect->anchorMax.x, 1.0f);
    auto* grid = ui.Find("Cards")->GetGameObject().GetComponent<GridLayoutGroup>();
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->cellSize, glm::vec2(50, 70));
    auto* box = roots[3]->GetComponent<BoxCollider>();
    EXPECT_EQ(box->center, glm::vec3(0, 1, 0));
    EXPECT_EQ(roots[3]->GetComponent<Eased>()->ease, Ease::OutElastic);
    EXPECT_EQ(roots[0]->GetComponent<EventSystem>()->dragThreshold, 5.0f);
}

// Enum names must match exactly: outElastic differs from the accepted OutElastic only in its first
// letter, and Middle is just part of MiddleLeft.
TEST_F(InterfaceDocuments, AnUnknownEaseOrAlignmentIsALoadErrorNamingTheField) {
    struct Case {
        const char* doc;
        const char* want;
    } cases[] = {
        {R"({"objects":[{"name":"T","components":[{"type":"Eased","ease":"outElastic"}]}]})",
         "components[0](Eased).ease: \"outElastic\" is not a value of Ease"},
        {R"({"objects":[{"name":"R","rect":{},"components":[{"type":"HorizontalLayoutGroup","childAlignment":"Middle"}]}]})",
         "childAlignment: \"Middle\" is not a value of TextAnchor"},
        {R"({"objects":[{"name":"E","components":[{"type":"EventSystem","dragThreshold":-1}]}]})",
         "dragThreshold: value -1 out of range"},
    };
    for (const auto& c : cases) {
        // Without this, an error left by the previous case could satisfy the check for this one.
        log->Clear();
        EXPECT_EQ(Load(c.doc), nullptr);
        auto errors = log->Texts(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find(c.want), std::string::npos) << "got: " << errors.back();
    }
}
