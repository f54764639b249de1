#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace kestrove {

// One timed stretch of an engine result. Its text may hold special tokens inline, each written
// as <|name|>.
struct SpeechSegment {
    float start = 0; // seconds
    float end = 0;
    QString text;
};

// What the engine made of one audio file (or of one part of it).
struct SpeechResult {
    std::vector<SpeechSegment> segments;
    QString language; // the engine's language code
};

// What a transcription asks of the engine beyond its fixed settings.
struct SpeechDecoding {
    std::vector<int> promptTokens; // ordinary token ids that steer the decoder
    bool prefillPrompt = true; // whether the prompt tokens are used at all
};

// The model's token list.
class SpeechTokenizer {
public:
    virtual ~SpeechTokenizer() = default;
    virtual std::vector<int> encode(const QString& text) const = 0;
    // Every id at or above this one is a special token (end of text, start of transcript,
    // timestamps and the like).
    virtual int specialTokenBegin() const = 0;
};

// A loaded speech model, ready to transcribe. It is shared by every transcription of every
// transcriber of its model, so transcriptions may run on it at once. Its operations block: call them from the
// thread pool.
class SpeechPipeline {
public:
    // Gets the index of each 30-second audio window as the engine starts decoding it, and the
    // length of the audio being transcribed, in seconds (0 when the engine does not know it).
    using WindowProgress = std::function<void(int window, double seconds)>;

    virtual ~SpeechPipeline() = default;

    // The model's tokenizer; none when the pipeline has none.
    virtual const SpeechTokenizer* tokenizer() const = 0;

    // Transcribes the audio file at `path`; throws the engine's or the audio reader's error, or
    // Stopped once `stop` is asked (the engine checks it as it computes).
    virtual std::vector<SpeechResult> transcribe(
        const QString& path, const SpeechDecoding& decoding, const WindowProgress& window, std::stop_token stop) const
        = 0;
};

} // namespace kestrove
