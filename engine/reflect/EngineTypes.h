#pragma once
// Registration of the engine's own component and asset types, one function per module.
namespace engine {

void RegisterEngineTypes();  // all of the below, once (in the library `engine`, which links every module)
void RegisterCoreTypes();
void RegisterRenderTypes();
void RegisterUiTypes();
void RegisterTweenTypes();
void RegisterPhysicsTypes();
void RegisterInputTypes();
void RegisterAudioTypes();
void RegisterCatalogueTypes();

}  // namespace engine
