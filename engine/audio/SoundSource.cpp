/*
 * Keeps at most one mixer voice per source, remembered by id. Play resolves the clip, replaces the
 * voice and records the volume and pitch it sent; Update forwards later changes to them. Stop,
 * disabling and destruction all release the voice.
 */
#include "engine/audio/SoundSource.h"

#include "engine/core/Content.h"

namespace eng {

SoundSource::~SoundSource() { Stop(); }

const AudioClip* SoundSource::Clip() {
    // The result is kept in clip, so only a lookup that gave null is tried again.
    if (!clip && clips && !clipName.empty()) clip = clips->Clip(clipName);
    return clip;
}

void SoundSource::Play() {
    if (!mixer || !Clip()) return;
    mixer->Stop(voice_);
    voice_ = mixer->Play(*clip, volume, pitch);
    playingVolume_ = volume;
    playingPitch_ = pitch;
}

void SoundSource::Stop() {
    if (mixer) mixer->Stop(voice_);
    voice_ = {};
}

bool SoundSource::IsPlaying() const { return mixer && voice_ && mixer->IsPlaying(voice_); }

void SoundSource::Update() {
    if (!voice_ || !mixer) return;
    if (volume == playingVolume_ && pitch == playingPitch_) return;
    if (mixer->SetVoice(voice_, volume, pitch)) {
        playingVolume_ = volume;
        playingPitch_ = pitch;
    } else {
        voice_ = {};  // it ended on its own
    }
}

void SoundSource::OnDisable() { Stop(); }

void SoundSource::OnDestroy() { Stop(); }

}  // namespace eng
