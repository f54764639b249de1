#pragma once

#include "audio/speech_pipeline.h"

#include <memory>

namespace kestrove::WhisperPipeline {

// Loads a Whisper model file (the engine's ggml format) into a pipeline on whisper.cpp. Blocks:
// call it from the thread pool. Gives nothing when the engine cannot load the file.
std::shared_ptr<SpeechPipeline> load(const QString& modelPath);

} // namespace kestrove::WhisperPipeline
