/*
 * Forwards the pointer questions of the model's interface to the static helper and keeps nothing
 * between calls, so each answer reflects the input at the moment it is asked.
 */
#include "game/DemoPointerSource.h"

#include "engine/reflect/Registry.h"
#include "game/DemoInputHelper.h"

bool DemoPointerSource::IsTouchDevice() const { return DemoInputHelper::IsTouchDevice(); }
bool DemoPointerSource::IsPointerPressed() const { return DemoInputHelper::IsPointerPressed(); }
bool DemoPointerSource::IsPointerOverUI() const { return DemoInputHelper::IsPointerOverUI(); }
glm::vec2 DemoPointerSource::PointerPosition() const { return DemoInputHelper::PointerPosition(); }

void DemoPointerSource::RegisterType() { engine::reflect::Component<DemoPointerSource>("DemoPointerSource"); }
