#pragma once

// Registers the component and asset types of this layer with the document loader. Idempotent.
void RegisterGameTypes();

// Each group of the game's components registers itself in its own file; RegisterGameTypes calls them.
void RegisterScreenTypes();
void RegisterCardTypes();
void RegisterControllerTypes();
