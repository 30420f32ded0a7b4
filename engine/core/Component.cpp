/*
 * Takes a component through waking, enabling and disabling while keeping its registry membership
 * in step. RunEnable joins the registries and RunDisable leaves them, with enableApplied pairing
 * the two. SetEnabled calls them only when the object's state allows it, and routines started here
 * belong to the component.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// A component freed without a destroy walk (a failed document build) still takes its routines with it.
Component::~Component() {
    Routines::StopOwnedBy(this);
    LeaveRegistries();
}

// Asks each registry without knowing whether the component is in it, so Remove must accept one
// that is absent.
void Component::LeaveRegistries() {
    EngineRegistries::Live().Remove(this);
    EngineRegistries::Late().Remove(this);
    EngineRegistries::PendingStart().Remove(this);
    if (kindRegistry) kindRegistry->Remove(this);
}

Transform& Component::GetTransform() const { return gameObject->GetTransform(); }
const std::string& Component::GetName() const { return gameObject->GetName(); }

bool Component::IsActiveAndEnabled() const {
    return enabled && gameObject && gameObject->ActiveInHierarchy() &&
           !gameObject->creationPending;
}

void Component::SetEnabled(bool value) {
    if (IsTransform() || enabled == value) return;
    enabled = value;
    // Until the object is active and Awake has run, only the flag is recorded.
    if (!gameObject || gameObject->creationPending || !gameObject->ActiveInHierarchy() || !awoken) return;
    if (value && !enableApplied) RunEnable();
    if (!value && enableApplied) RunDisable();
}

void Component::RunAwake() {
    awoken = true;
    if (!IsTransform()) Awake();
}

void Component::RunEnable() {
    // Set before OnEnable, so that a SetEnabled(false) made inside it still reaches RunDisable.
    enableApplied = true;
    if (hasUpdate) EngineRegistries::Live().Add(this);
    if (hasLateUpdate) EngineRegistries::Late().Add(this);
    // Disabling drops a pending start, so a component disabled before its Start is queued again
    // here.
    if (!started) EngineRegistries::PendingStart().Add(this);
    if (kindRegistry) kindRegistry->Add(this);
    OnEnable();
}

void Component::RunDisable() {
    enableApplied = false;
    LeaveRegistries();
    OnDisable();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject || !gameObject->ActiveInHierarchy() || IsDestroying()) {
        Log::Error("Routine couldn't be started because the object \"" + (gameObject ? gameObject->GetName() : "") +
                   "\" is inactive");
        return {};
    }
    return Routines::Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() { Routines::StopOwnedBy(this); }

}  // namespace engine
