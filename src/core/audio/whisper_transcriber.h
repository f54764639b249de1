#pragma once

#include "audio/speech_model_store.h"
#include "audio/speech_pipeline.h"
#include "audio/transcriber.h"
#include "support/error.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace kestrove {

// The transcriber's own failure: a model that did not load.
class TranscriberError : public Error {
public:
    enum class Kind { modelUnavailable };

    static TranscriberError modelUnavailable(QString modelName)
    {
        return TranscriberError(Kind::modelUnavailable, std::move(modelName));
    }

    Kind kind() const { return kind_; }
    const QString& modelName() const { return modelName_; }

private:
    TranscriberError(Kind kind, QString modelName);

    Kind kind_;
    QString modelName_;
};

// Transcribes recordings on this computer with a Whisper model on whisper.cpp. The model
// "ggml-<name>.bin" is kept in the Models folder of the data root and downloaded there on first
// use. The loaded model is kept for the life of the object and shared by its transcriptions and
// by every other transcriber of the same model file; the decoder is steered towards a
// dealership's words, and a transcript that looks like the model's filler on silence is tried
// once more without that steering.
class WhisperTranscriber final : public Transcriber {
public:
    // Builds a loaded pipeline, or throws.
    using PipelineBuilder = std::function<QCoro::Task<std::shared_ptr<SpeechPipeline>>()>;

    explicit WhisperTranscriber(QString modelName);
    // The model taken from `source` instead of the build's model repository and the data root.
    WhisperTranscriber(QString modelName, SpeechModelStore::Source source);
    // The engine replaced as a whole (the model name is then only a name).
    WhisperTranscriber(QString modelName, PipelineBuilder build);

    // The words the decoder is steered towards (869 characters, ASCII).
    static const QString& dealershipVocabulary();
    // Lower-case phrases that Whisper models write on silence or noise.
    static const QStringList& stockPhrases();

    // Whether results look like the model's filler rather than speech: fewer than 3 letters, or
    // at most 59 letters holding one of the stock phrases.
    static bool looksDegenerate(const std::vector<SpeechResult>& results);
    // The vocabulary's ordinary token ids, the last 160 of them; none without a tokenizer.
    static std::vector<int> promptTokens(const SpeechTokenizer* tokenizer);
    // The fraction done when the engine starts on window `window` of audio `length` seconds long;
    // none when the length is not known (not above 0).
    static std::optional<double> fraction(int window, double length);

    const QString& modelName() const { return modelName_; }
    bool isLoaded() const;

    // Loads the model once, downloading it first when it is missing; returns at once when loaded.
    // Runs on the main thread; `downloadProgress` gets the fraction of a download, if one is made.
    QCoro::Task<> prepare(std::function<void(double)> downloadProgress = {});

    using Transcriber::transcribe;
    QCoro::Task<Transcript> transcribe(QString path, Progress progress, std::stop_token stop) override;
    void stop() override;

private:
    std::shared_ptr<SpeechPipeline> storedPipeline() const;
    QCoro::Task<std::shared_ptr<SpeechPipeline>> loadModel(std::function<void(double)> downloadProgress);

    QString modelName_;
    SpeechModelStore::Source source_;
    PipelineBuilder build_; // empty: the model file loaded into whisper.cpp
    mutable std::mutex lock_; // guards storedPipeline_
    std::shared_ptr<SpeechPipeline> storedPipeline_;
    std::stop_source stop_; // asked from the main thread, heard on the pool
};

} // namespace kestrove
