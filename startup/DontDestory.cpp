/*
 * Registers the component and, once started, hands its own game object to
 * engine::DontDestroyOnLoad.
 */
#include "startup/DontDestory.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/Registry.h"

void DontDestory::RegisterType() { engine::reflect::Component<DontDestory>("DontDestory"); }

void DontDestory::Start() { engine::DontDestroyOnLoad(&GetGameObject()); }
