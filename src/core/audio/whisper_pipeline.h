#pragma once

#include "audio/speech_pipeline.h"

#include <memory>

namespace kestrove::WhisperPipeline {

// Whether the engine computes attention with its flash-attention kernels (its default). Without
// them a transcription of the small model on two cores was no quicker beyond the noise of a shared
// machine, gave the same transcript, and peaked about 130 MB higher.
inline constexpr bool kFlashAttention = true;

// Loads a Whisper model file (the engine's ggml format) into a pipeline on whisper.cpp. Every
// caller of one file shares one loaded copy, which stays loaded while any of them holds it; each
// transcription on it has a working state of its own, so they may run at once. Blocks: call it
// from the background pool. Gives nothing when the engine cannot load the file.
std::shared_ptr<SpeechPipeline> load(const QString& modelPath);

// How many models are loaded now.
int loadedCount();

} // namespace kestrove::WhisperPipeline
