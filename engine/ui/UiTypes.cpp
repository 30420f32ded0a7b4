/*
 * Describes the interface's components, value records and enums to the reflection registry by
 * pairing a text name with each member pointer or enumerator. RegisterUiTypes is the entry point:
 * it describes the canvas types and the enums itself and calls the RegisterType of the others. The
 * descriptions are static members of their own classes, which lets them name private fields too.
 * Nothing here registers itself, so a new component type needs its own call in RegisterUiTypes.
 */
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"

namespace engine {

namespace {
// A base class's field seen as a field of the registered class.
template <class D, class B, class M>
M D::*Of(M B::*member) {
    // Naming an inherited member gives a pointer typed by the base: even &H::padding is a
    // RectOffset LayoutGroup::*, not a RectOffset H::*. The caller names D, while B and M are
    // deduced from the argument, so Of<H>(&LayoutGroup::padding) yields the type of the derived
    // class.
    return static_cast<M D::*>(member);
}
}  // namespace

// Min declares 0 as the lowest value, so a threshold of 0 is still within bounds.
void EventSystem::RegisterType() {
    reflect::Component<EventSystem>("EventSystem").Field("dragThreshold", &EventSystem::dragThreshold, reflect::Min{0});
}

// One field for each PointerEventKind; a kind added to that enum needs a field and a line here as
// well.
void EventTrigger::RegisterType() {
    reflect::Component<EventTrigger>("EventTrigger")
        .Field("pointerEnter", &EventTrigger::pointerEnter)
        .Field("pointerExit", &EventTrigger::pointerExit)
        .Field("pointerDown", &EventTrigger::pointerDown)
        .Field("pointerUp", &EventTrigger::pointerUp)
        .Field("pointerClick", &EventTrigger::pointerClick)
        .Field("beginDrag", &EventTrigger::beginDrag)
        .Field("drag", &EventTrigger::drag)
        .Field("endDrag", &EventTrigger::endDrag)
        .Field("scroll", &EventTrigger::scroll);
}

void Button::RegisterType() {
    reflect::Component<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("highlightedColor", &Button::highlightedColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick);
}

// `value` is the raw private field, so a write through this pointer goes past SetValue: no
// clamping, no fill update and no onValueChanged. Awake makes up for this by passing the stored
// value through SetValueWithoutNotify.
void Slider::RegisterType() {
    reflect::Component<Slider>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("value", &Slider::value)
        .Field("fillRect", &Slider::fillRect)
        .Field("onValueChanged", &Slider::onValueChanged);
}

// A Record, not a Component: a plain value that lives inside another object's field, such as the
// colorNames list of Text.
void text::ColorName::RegisterType() {
    reflect::Record<text::ColorName>("ColorName").Field("name", &ColorName::name).Field("color", &ColorName::color);
}

void RectOffset::RegisterType() {
    reflect::Record<RectOffset>("RectOffset")
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

// padding and childAlignment belong to LayoutGroup, which has no registration of its own. Each
// concrete group lists them, so a field added to the base must be added to both groups.
void HorizontalLayoutGroup::RegisterType() {
    using H = HorizontalLayoutGroup;
    reflect::Component<H>("HorizontalLayoutGroup")
        .Field("padding", Of<H>(&LayoutGroup::padding))
        .Field("childAlignment", Of<H>(&LayoutGroup::childAlignment))
        .Field("spacing", &H::spacing);
}

void GridLayoutGroup::RegisterType() {
    using G = GridLayoutGroup;
    // The lower bound of 1 on constraintCount matches its use as a number of columns or rows: a
    // grid with none could hold no cell.
    reflect::Component<G>("GridLayoutGroup")
        .Field("padding", Of<G>(&LayoutGroup::padding))
        .Field("childAlignment", Of<G>(&LayoutGroup::childAlignment))
        .Field("cellSize", &G::cellSize)
        .Field("spacing", &G::spacing)
        .Field("constraint", &G::constraint)
        .Field("constraintCount", &G::constraintCount, reflect::Min{1});
}

void RegisterUiTypes() {
    // The small positive minimum keeps zero and negative scales out of the declared range.
    reflect::Component<Canvas>("Canvas")
        .Field("scaleFactor", &Canvas::scaleFactor, reflect::Min(0.001))
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("sortingOrder", &Canvas::sortingOrder);
    // The range is the span over which BaseScreen fades a group: 0 is hidden, 1 is full opacity.
    reflect::Component<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha, reflect::Range{0, 1})
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    Image::RegisterType();
    Text::RegisterType();
    WorldText::RegisterType();
    // The strings are the registered names of the values. An enumerator added to TextAnchor has no
    // name until it gets a pair here.
    reflect::Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                             {"UpperCenter", TextAnchor::UpperCenter},
                                             {"UpperRight", TextAnchor::UpperRight},
                                             {"MiddleLeft", TextAnchor::MiddleLeft},
                                             {"MiddleCenter", TextAnchor::MiddleCenter},
                                             {"MiddleRight", TextAnchor::MiddleRight},
                                             {"LowerLeft", TextAnchor::LowerLeft},
                                             {"LowerCenter", TextAnchor::LowerCenter},
                                             {"LowerRight", TextAnchor::LowerRight}});
    // The nested enum is registered under a longer name of its own, which does not follow a
    // renaming of the C++ type.
    reflect::Enum<GridLayoutGroup::Constraint>("GridLayoutConstraint",
                                               {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                                                {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                                                {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
    RectOffset::RegisterType();
    text::ColorName::RegisterType();

    EventSystem::RegisterType();
    EventTrigger::RegisterType();
    Button::RegisterType();
    Slider::RegisterType();
    InputField::RegisterType();
    HorizontalLayoutGroup::RegisterType();
    GridLayoutGroup::RegisterType();
}

}  // namespace engine
