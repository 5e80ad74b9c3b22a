#include "engine/audio/SoundSource.h"

namespace eng {

SoundSource::~SoundSource() { Stop(); }

void SoundSource::Play() {
    if (!mixer || !clip) return;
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
