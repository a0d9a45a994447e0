/*
 * Plays voices through OpenAL, on a real device or on a loopback device that renders into the
 * caller's memory. Each voice id stands for one OpenAL source, and a clip's samples are uploaded
 * once into a buffer shared by the voices that play it. OpenAL calls act on the current context,
 * so the public methods select their own first, and BufferFor and Apply rely on their caller
 * having done so. Unknown voice ids are ignored or read as stopped.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioClip.h"

namespace vexo {

namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL is right-handed with -z forward; the world has +z forward.
void ToAl(const Vector3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // World forward (0, 0, 1) becomes (0, 0, -1). Positions and directions must both be converted
  // this way, or sounds ahead would seem to come from behind.
  out[2] = -v.z;
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card OpenAL Soft and the ALSA library it loads each print a
// screen of errors before the open fails; the game says it in one line
// instead. A log level the user set is kept. libasound is loaded here first so
// that OpenAL gets the same instance, with the quiet error handler; it stays loaded.
void QuietenDeviceProbing() {
  // A static initializer runs once per process, so later opens skip all this.
  static const bool done = [] {
    // The final 0 tells setenv not to overwrite a value that is already set.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
      using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
      if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        setHandler(&IgnoreAlsaError);
      }
    }
    return true;
  }();
  (void)done;
}

}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(const std::string& deviceName, std::string* error) {
  // Has to come before the open, because the probing that prints the errors happens there.
  QuietenDeviceProbing();
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    if (error) *error = deviceName.empty() ? "no audio output device" : "no audio output device '" + deviceName + "'";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    if (error) *error = "cannot create an OpenAL context";
    // No backend object owns the device yet, so a failure here has to close it by hand. Once the
    // handles are stored below, the destructor does that.
    alcCloseDevice(device);
    return nullptr;
  }
  auto backend = std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend());
  backend->device_ = device;
  backend->context_ = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  backend->deviceName_ = name ? name : "default";
  alcMakeContextCurrent(context);
  return backend;
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::OpenLoopback(int frequency, std::string* error) {
  // No device is open yet, so the extension and its functions are looked up with a null device.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    if (error) *error = "ALC_SOFT_loopback is not available";
    return nullptr;
  }
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !render) {
    if (error) *error = "ALC_SOFT_loopback entry points are missing";
    return nullptr;
  }
  ALCdevice* device = openLoopback(nullptr);
  if (!device) {
    if (error) *error = "cannot open an OpenAL loopback device";
    return nullptr;
  }
  // Pairs of key and value, ended by 0. Stereo float is what fixes the layout RenderSamples
  // writes: two floats per frame.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, frequency, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context) {
    if (error) *error = "the loopback device refused stereo float output";
    alcCloseDevice(device);
    return nullptr;
  }
  auto backend = std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend());
  backend->device_ = device;
  backend->context_ = context;
  backend->loopback_ = true;
  // Set only for loopback backends, which is why RenderSamples checks loopback_ before calling it.
  backend->renderFn_ = reinterpret_cast<void*>(render);
  backend->deviceName_ = "loopback";
  alcMakeContextCurrent(context);
  return backend;
}

OpenALAudioBackend::~OpenALAudioBackend() {
  alcMakeContextCurrent(Ctx(context_));
  // The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
  // first. The context is then released before it is destroyed, and the device is closed last.
  for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
  voices_.clear();
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(context_));
  alcCloseDevice(Dev(device_));
}

std::string OpenALAudioBackend::name() const { return "OpenAL (" + deviceName_ + ")"; }

VoiceId OpenALAudioBackend::CreateVoice() {
  alcMakeContextCurrent(Ctx(context_));
  // Clears any error left by earlier calls, so that the check below reports on alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;  // out of sources
  // OpenAL caps a source's gain at 1 by default, which would cancel any boost. A single group at
  // 20 dB already asks for a gain of 10.
  alSourcef(source, AL_MAX_GAIN, 16.0f);
  const VoiceId id = next_++;
  voices_[id] = Voice{source, nullptr};
  return id;
}

void OpenALAudioBackend::DestroyVoice(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  alDeleteSources(1, &it->second.source);
  voices_.erase(it);
}

unsigned OpenALAudioBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) {
    // The map is keyed by address and holds the clip weakly, so a hit counts only if the stored
    // clip is still alive and is this very one.
    if (it->second.clip.lock() == clip) return it->second.buffer;
    // The address was reused by a new clip after the old one died.
    alDeleteBuffers(1, &it->second.buffer);
    buffers_.erase(it);
  }
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  // OpenAL positions mono buffers only; a stereo clip on a spatial voice plays without direction
  // or distance falloff.
  const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, clip->pcm().data(), ALsizei(clip->pcm().size() * sizeof(std::int16_t)),
               clip->frequency());
  // A failed upload is not remembered, so the next Play of this clip tries again. Play takes the 0
  // as a reason not to start.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_[clip.get()] = Buffer{clip, buffer};
  return buffer;
}

void OpenALAudioBackend::Apply(unsigned source, const VoiceParams& p) {
  alSourcef(source, AL_GAIN, std::max(0.0f, p.gain));
  alSourcef(source, AL_PITCH, std::clamp(p.pitch, kMinPitch, kMaxPitch));
  alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  if (p.spatial) {
    ALfloat pos[3];
    ToAl(p.position, pos);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(source, AL_POSITION, pos);
    // Under OpenAL's default distance model a source with minDistance 1 has a quarter of its gain
    // at distance 4. The small floor keeps the reference distance above zero.
    alSourcef(source, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
    // Keeps the far limit from falling below minDistance when the two are set the wrong way round.
    alSourcef(source, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    const ALfloat zero[3] = {0, 0, 0};
    // A position of zero relative to the listener, with no rolloff, sounds the same wherever the
    // listener is. All three values are set again each time because the voice may have been
    // spatial before.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(source, AL_POSITION, zero);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

void OpenALAudioBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip, double offsetSeconds,
                              const VoiceParams& params) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  Voice& v = it->second;
  // OpenAL does not accept a new buffer on a playing or paused source, so the source is rewound to
  // its initial state first.
  alSourceRewind(v.source);
  if (!clip || clip->samples() == 0) {
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip.reset();
    return;
  }
  const unsigned buffer = BufferFor(clip);
  if (!buffer) return;
  // The voice shares ownership of its clip, so the samples' owner lives at least as long as the
  // buffer is attached here.
  if (v.clip != clip) {
    alSourcei(v.source, AL_BUFFER, ALint(buffer));
    v.clip = std::move(clip);
  }
  Apply(v.source, params);
  // At 44100 Hz, 1.5 s is sample 66150. OpenAL rejects offsets past the end, so later times land
  // on the last sample.
  const auto frame = std::clamp<std::int64_t>(std::int64_t(offsetSeconds * v.clip->frequency()), 0, v.clip->samples() - 1);
  // Set on a source that is not yet playing, the offset takes effect with the play call that
  // follows.
  alSourcei(v.source, AL_SAMPLE_OFFSET, ALint(frame));
  alSourcePlay(v.source);
}

void OpenALAudioBackend::Pause(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  ALint state = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // Pausing a voice that has ended or never started must leave it stopped, so only a playing one
  // is touched.
  if (state == AL_PLAYING) alSourcePause(it->second.source);
}

void OpenALAudioBackend::Resume(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  ALint state = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // alSourcePlay continues a paused source but restarts a playing or stopped one from the
  // beginning, hence the check.
  if (state == AL_PAUSED) alSourcePlay(it->second.source);
}

void OpenALAudioBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  // Rewinding leaves the source in its initial state with the buffer still attached, so playing
  // the same clip again needs no new attachment.
  alSourceRewind(it->second.source);
}

void OpenALAudioBackend::SetParams(VoiceId id, const VoiceParams& params) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(Ctx(context_));
  Apply(it->second.source, params);
}

void OpenALAudioBackend::Seek(VoiceId id, double seconds) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !it->second.clip) return;
  alcMakeContextCurrent(Ctx(context_));
  const auto& clip = *it->second.clip;
  const auto frame = std::clamp<std::int64_t>(std::int64_t(seconds * clip.frequency()), 0, clip.samples() - 1);
  alSourcei(it->second.source, AL_SAMPLE_OFFSET, ALint(frame));
}

VoiceState OpenALAudioBackend::State(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end()) return VoiceState::Stopped;
  alcMakeContextCurrent(Ctx(context_));
  ALint state = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return VoiceState::Playing;
  if (state == AL_PAUSED) return VoiceState::Paused;
  // Covers both a source that was never started or was rewound and one that played to its end.
  return VoiceState::Stopped;
}

double OpenALAudioBackend::Offset(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || !it->second.clip) return 0;
  alcMakeContextCurrent(Ctx(context_));
  ALint state = 0, frame = 0;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && state != AL_PAUSED) return 0;
  alGetSourcei(it->second.source, AL_SAMPLE_OFFSET, &frame);
  // Sample 22050 of a 44100 Hz clip is 0.5 s. Pitch does not enter: this is the position in the
  // clip, not the time spent playing.
  return double(frame) / it->second.clip->frequency();
}

void OpenALAudioBackend::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) {
  alcMakeContextCurrent(Ctx(context_));
  ALfloat pos[3];
  ToAl(position, pos);
  // OpenAL takes the facing as six numbers, forward first and then up.
  ALfloat orientation[6];
  ToAl(forward, orientation);
  ToAl(up, orientation + 3);
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, std::max(0.0f, gain));
}

// The elapsed time is unused, as the device keeps its own; the regular call serves to free buffers
// of clips that no longer exist.
void OpenALAudioBackend::Advance(double) {
  alcMakeContextCurrent(Ctx(context_));
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    // A voice keeps its attached clip alive, so an expired clip's buffer is on no source and can
    // be deleted.
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenALAudioBackend::RenderSamples(float* out, int frames) {
  if (!loopback_ || frames <= 0) return;
  alcMakeContextCurrent(Ctx(context_));
  // `out` needs room for 2 * frames floats: 512 frames fill 1024.
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderFn_)(Dev(device_), out, frames);
}

}  // namespace vexo
