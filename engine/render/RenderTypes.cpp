/*
 * Enters the sprite types, the text layout's enums and the two renderers in the reflection
 * registry with one call. The classes register themselves through their own static methods, while
 * the enums, which can have none, are spelled out here as tables of names and values.
 */
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/render/BoxRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteTable.h"
#include "engine/text/TextLayout.h"

namespace engine {

void RegisterRenderTypes() {
    Sprite::RegisterLoader();
    SpriteSettings::RegisterType();
    SpriteTableEntry::RegisterType();
    SpriteTable::RegisterType();
    // The strings are the names the registry is given for the values. A value added to one of
    // these enums needs a row in its table too, as nothing here derives the rows from the enum.
    reflect::Enum<text::HorizontalAlignment>("HorizontalAlignment", {{"Left", text::HorizontalAlignment::Left},
                                                                     {"Center", text::HorizontalAlignment::Center},
                                                                     {"Right", text::HorizontalAlignment::Right}});
    reflect::Enum<text::VerticalAlignment>("VerticalAlignment", {{"Top", text::VerticalAlignment::Top},
                                                                 {"Middle", text::VerticalAlignment::Middle},
                                                                 {"Bottom", text::VerticalAlignment::Bottom}});
    reflect::Enum<text::TextOverflow>("TextOverflow", {{"Overflow", text::TextOverflow::Overflow},
                                                       {"Truncate", text::TextOverflow::Truncate}});
    SpriteRenderer::RegisterType();
    BoxRenderer::RegisterType();
}

}  // namespace engine
