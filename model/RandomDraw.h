#pragma once
// The model's draws from the engine's shared random generator, which the game never seeds.

// An integer from `min` up to but excluding `max`.
int RandomRange(int min, int max);
// A float from `min` to `max`, both included.
float RandomRange(float min, float max);
