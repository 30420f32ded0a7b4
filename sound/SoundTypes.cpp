/*
 * Binds the names used in documents to the members of three sound types, and the names of the
 * sound channels to their enum values. RegisterSoundTypes is the entry point: its first call
 * registers the enum and then runs the RegisterType of each type, and later calls return at once.
 * The names are string literals separate from the C++ members, so renaming a member leaves
 * documents readable, while changing a literal changes which document field is bound.
 */
#include "sound/SoundTypes.h"

#include "engine/reflect/Registry.h"
#include "sound/SoundInfo.h"
#include "sound/SoundPlayer.h"

// Besides soundType, two more document names differ from their members: resumedTime and
// resumedClip bind savedResumedTime and savedResumedClip.
void SoundInfo::RegisterType() {
    // In a document, "type" names the asset's type, so the sound's channel type is "soundType".
    engine::reflect::Asset<SoundInfo>("SoundInfo")
        .Field("clips", &SoundInfo::clips)
        .Field("volumeScale", &SoundInfo::volumeScale, engine::reflect::Range{0, 1})
        .Field("randomizePitch", &SoundInfo::randomizePitch)
        .Field("soundType", &SoundInfo::type)
        .Field("isLooping", &SoundInfo::isLooping)
        .Field("isResumable", &SoundInfo::isResumable)
        .Field("resumeFromNewTrack", &SoundInfo::resumeFromNewTrack)
        .Field("resumedTime", &SoundInfo::savedResumedTime)
        .Field("resumedClip", &SoundInfo::savedResumedClip);
}

// Each delay carries its own lower bound of 0 and no upper bound.
void SoundCollectionInfo::RegisterType() {
    engine::reflect::Asset<SoundCollectionInfo>("SoundCollectionInfo")
        .Field("sounds", &SoundCollectionInfo::sounds)
        .Field("minDelay", &SoundCollectionInfo::minDelay, engine::reflect::Min(0))
        .Field("maxDelay", &SoundCollectionInfo::maxDelay, engine::reflect::Min(0))
        .Field("isMusicPlaylist", &SoundCollectionInfo::isMusicPlaylist);
}

void SoundPlayer::RegisterType() {
    engine::reflect::Component<SoundPlayer>("SoundPlayer")
        .Field("sounds", &SoundPlayer::sounds)
        .Field("music", &SoundPlayer::music)
        .Field("sfxSource", &SoundPlayer::sfxSource)
        .Field("musicSource", &SoundPlayer::musicSource)
        .Field("ambientSource", &SoundPlayer::ambientSource)
        .Field("extraAmbientSource", &SoundPlayer::extraAmbientSource)
        .Field("uiSource", &SoundPlayer::uiSource)
        .Field("normalAudioSnapshot", &SoundPlayer::normalAudioSnapshot)
        .Field("lowpassAudioSnapshot", &SoundPlayer::lowpassAudioSnapshot);
}

void RegisterSoundTypes() {
    // The flag lasts as long as the process and is set before the registrations run, so a repeated
    // call registers nothing twice.
    static bool done = false;
    if (done) return;
    done = true;
    engine::reflect::Enum<ESoundType>("ESoundType", {{"Ambient", ESoundType::Ambient},
                                                     {"Music", ESoundType::Music},
                                                     {"SFX", ESoundType::SFX},
                                                     {"UI", ESoundType::UI}});
    SoundInfo::RegisterType();
    SoundCollectionInfo::RegisterType();
    SoundPlayer::RegisterType();
}
