#include "audio/whisper_pipeline.h"

#include "audio/audio_decoder.h"
#include "support/background.h"
#include "support/error.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <whisper.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <cstdio>
#include <mutex>

namespace kestrove::WhisperPipeline {
namespace {

constexpr int kSampleRate = WHISPER_SAMPLE_RATE; // 16 kHz mono float, what the engine reads
constexpr int kNarrowestModelState = 384; // the "tiny" model's width

// The engine says only what went wrong; its progress chatter would drown the application's log.
void quietLog(ggml_log_level level, const char* text, void*)
{
    if (level == GGML_LOG_LEVEL_ERROR)
        std::fputs(text, stderr);
}

struct ContextDeleter {
    void operator()(whisper_context* context) const { whisper_free(context); }
};
struct StateDeleter {
    void operator()(whisper_state* state) const { whisper_free_state(state); }
};

class Tokenizer final : public SpeechTokenizer {
public:
    explicit Tokenizer(whisper_context* context) : context_(context) { }

    std::vector<int> encode(const QString& text) const override
    {
        const QByteArray utf8 = text.toUtf8();
        std::vector<whisper_token> tokens(std::max<qsizetype>(16, utf8.size() + 1));
        int count = whisper_tokenize(context_, utf8.constData(), tokens.data(), int(tokens.size()));
        if (count < 0) {
            tokens.resize(size_t(-count));
            count = whisper_tokenize(context_, utf8.constData(), tokens.data(), int(tokens.size()));
        }
        tokens.resize(size_t(std::max(count, 0)));
        return { tokens.begin(), tokens.end() };
    }

    // End of text is the first special token of every Whisper vocabulary.
    int specialTokenBegin() const override { return whisper_token_eot(context_); }

private:
    whisper_context* context_;
};

// The decoder's work on one 30-second window: the tokens it decoded one at a time (after the
// prompt's pass), on every try, and the tries it threw away to decode again at a higher temperature.
struct WindowWork {
    std::atomic<int> decoded = 0; // the decoders of a try pick their tokens on several threads
    int fallbacks = 0;
};

struct WindowCounter {
    const SpeechPipeline::WindowProgress* report;
    double seconds = 0; // the audio's length
    int next = 0;
    std::deque<WindowWork> work;
    std::atomic<bool> decoding = false; // whether a token past the try's first was picked
};

// Called as the engine starts encoding each 30-second window.
bool windowStarts(whisper_context*, whisper_state*, void* data)
{
    auto* counter = static_cast<WindowCounter*>(data);
    if (*counter->report)
        (*counter->report)(counter->next, counter->seconds);
    ++counter->next;
    counter->work.emplace_back();
    counter->decoding = false;
    return true; // never asks the engine to stop
}

// Called for each decoder before it picks each token; it filters nothing. Each try starts with
// one call with no tokens, so such a call after decoding is a fallback.
void tokenPicked(whisper_context*, whisper_state*, const whisper_token_data*, int tokens, float*, void* data)
{
    auto* counter = static_cast<WindowCounter*>(data);
    if (counter->work.empty())
        return;
    WindowWork& window = counter->work.back();
    if (tokens > 0) {
        ++window.decoded;
        counter->decoding = true;
    } else if (counter->decoding) {
        ++window.fallbacks;
        counter->decoding = false;
    }
}

// One line on the log per transcription: how much the decoder had to do, which a slow
// transcription is first judged by (the temperature fallbacks redo whole windows).
void logWork(const std::deque<WindowWork>& work, double seconds)
{
    int decoded = 0;
    int fallbacks = 0;
    QByteArray perWindow;
    for (const WindowWork& window : work) {
        decoded += window.decoded;
        fallbacks += window.fallbacks;
        perWindow += (perWindow.isEmpty() ? "" : " ") + QByteArray::number(window.decoded) + '/'
            + QByteArray::number(window.fallbacks);
    }
    std::fprintf(stderr,
        "whisper: %zu windows, %d tokens decoded, %d fallbacks, %.2f s, %.2f ms a decoded token "
        "(tokens/fallbacks by window: %s)\n",
        work.size(), decoded, fallbacks, seconds, decoded > 0 ? seconds * 1000 / decoded : 0.0, perWindow.constData());
    std::fflush(stderr);
}

// The machine's cores, up to 8 (coresForOneJob(), which the background pool is sized by). A
// model narrower than the smallest published one (only a test's toy model) runs on one thread,
// as sharing out its tiny matrices costs more than it saves.
int threadCount(whisper_context* context)
{
    if (whisper_model_n_audio_state(context) < kNarrowestModelState)
        return 1;
    return coresForOneJob();
}

// The decoding settings, mapped onto the engine's parameters as closely as it allows. These have
// no counterpart here and are left out: fallbacks at most 5 (the engine retries from temperature
// 0 in steps of 0.2 up to 1.0, which is 5 fallbacks), sample length 224 (the engine samples at
// most half its text context, 224 tokens, per window), top-k 5 (the engine has no top-k
// sampling; best-of 5 is its nearest), prefill cache, window clip time, maximum window seek,
// first-token log-probability threshold, concurrent workers, and chunking by voice activity
// (which would need a separate voice-activity model; the engine cuts the audio into 30-second
// windows itself).
whisper_full_params parameters(
    whisper_context* context, const SpeechDecoding& decoding, const std::vector<whisper_token>& prompt)
{
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = threadCount(context);
    params.translate = false; // task: transcribe
    params.language = "en";
    params.detect_language = false;
    params.temperature = 0.0f;
    params.temperature_inc = 0.2f;
    params.greedy.best_of = 5;
    params.no_timestamps = false; // segments are timed
    params.token_timestamps = false; // no word timestamps
    params.max_initial_ts = 0.0f; // no limit on the first timestamp
    params.offset_ms = 0; // no clipping: the whole file
    params.duration_ms = 0;
    params.suppress_blank = false;
    params.suppress_nst = false; // no suppressed tokens
    params.suppress_regex = nullptr;
    // The engine uses compression-ratio's counterpart, the entropy of the decoded tokens.
    params.entropy_thold = 2.4f;
    params.logprob_thold = -1.0f;
    params.no_speech_thold = 0.6f;
    params.initial_prompt = nullptr; // no prefix tokens
    if (decoding.prefillPrompt && !prompt.empty()) {
        params.prompt_tokens = prompt.data();
        params.prompt_n_tokens = int(prompt.size());
        // The vocabulary steers every window, not only the first.
        params.carry_initial_prompt = true;
    }
    // Special tokens: the engine leaves them out of segment texts itself (its own names for them
    // are not of the <|name|> form that the transcriber strips).
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.vad = false;
    return params;
}

// Models loaded in this process.
std::atomic<int> liveModels = 0;

class Pipeline final : public SpeechPipeline {
public:
    explicit Pipeline(std::unique_ptr<whisper_context, ContextDeleter> context)
        : context_(std::move(context)), tokenizer_(context_.get())
    {
        ++liveModels;
    }
    ~Pipeline() override { --liveModels; }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    const SpeechTokenizer* tokenizer() const override { return &tokenizer_; }

    std::vector<SpeechResult> transcribe(const QString& path, const SpeechDecoding& decoding,
        const WindowProgress& window, std::stop_token stop) const override
    {
        const std::vector<float> samples = decodeMono(path, kSampleRate);
        if (stop.stop_requested())
            throw Stopped();
        if (samples.size() > size_t(INT_MAX))
            throw Error(QStringLiteral("The recording is too long to transcribe."));

        // Each transcription has a decoding state of its own, so transcriptions on one loaded
        // model can run at once.
        const std::unique_ptr<whisper_state, StateDeleter> state(whisper_init_state(context_.get()));
        if (!state)
            throw Error(QStringLiteral("The speech engine could not start a transcription."));

        const std::vector<whisper_token> prompt(decoding.promptTokens.begin(), decoding.promptTokens.end());
        whisper_full_params params = parameters(context_.get(), decoding, prompt);
        WindowCounter counter { &window, double(samples.size()) / kSampleRate };
        params.encoder_begin_callback = windowStarts;
        params.encoder_begin_callback_user_data = &counter;
        params.logits_filter_callback = tokenPicked;
        params.logits_filter_callback_user_data = &counter;
        // Asked between the engine's steps: a stop ends the transcription within one of them.
        params.abort_callback = [](void* token) { return static_cast<const std::stop_token*>(token)->stop_requested(); };
        params.abort_callback_user_data = &stop;

        QElapsedTimer clock;
        clock.start();
        const int failure
            = whisper_full_with_state(context_.get(), state.get(), params, samples.data(), int(samples.size()));
        if (stop.stop_requested())
            throw Stopped();
        if (failure != 0)
            throw Error(QStringLiteral("The speech engine could not transcribe the recording (error %1).").arg(failure));
        logWork(counter.work, double(clock.nsecsElapsed()) / 1e9);

        SpeechResult result;
        const int count = whisper_full_n_segments_from_state(state.get());
        result.segments.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            // The engine counts time in hundredths of a second.
            result.segments.push_back({ float(whisper_full_get_segment_t0_from_state(state.get(), i)) / 100.0f,
                float(whisper_full_get_segment_t1_from_state(state.get(), i)) / 100.0f,
                QString::fromUtf8(whisper_full_get_segment_text_from_state(state.get(), i)) });
        }
        const char* language = whisper_lang_str(whisper_full_lang_id_from_state(state.get()));
        result.language = QString::fromUtf8(language ? language : "en");
        return { result };
    }

private:
    std::unique_ptr<whisper_context, ContextDeleter> context_;
    Tokenizer tokenizer_;
};

// The models loaded now, by file. A model stays loaded while anything holds its pipeline.
struct LoadedModels {
    std::mutex lock;
    QHash<QString, std::weak_ptr<SpeechPipeline>> byPath;
};

LoadedModels& loadedModels()
{
    static LoadedModels models;
    return models;
}

// Two names of one file load one copy.
QString modelKey(const QString& modelPath)
{
    const QFileInfo file(modelPath);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

std::shared_ptr<SpeechPipeline> loadPrivately(const QString& modelPath)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { whisper_log_set(quietLog, nullptr); });

    // CPU only. The model is read whole and ready when this returns, so there is nothing to
    // pre-warm; a missing model was downloaded before. Without the engine's default working
    // state: every transcription makes its own.
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    params.flash_attn = kFlashAttention;
    std::unique_ptr<whisper_context, ContextDeleter> context(
        whisper_init_from_file_with_params_no_state(QFile::encodeName(modelPath).constData(), params));
    if (!context)
        return nullptr;
    return std::make_shared<Pipeline>(std::move(context));
}

} // namespace

std::shared_ptr<SpeechPipeline> load(const QString& modelPath)
{
    const QString key = modelKey(modelPath);
    LoadedModels& models = loadedModels();
    // Held while loading, so that a second caller of the same model waits for the first copy
    // instead of loading another.
    std::lock_guard guard(models.lock);
    models.byPath.removeIf([](const auto& entry) { return entry.value().expired(); });
    if (std::shared_ptr<SpeechPipeline> loaded = models.byPath.value(key).lock())
        return loaded;
    std::shared_ptr<SpeechPipeline> pipeline = loadPrivately(modelPath);
    if (pipeline)
        models.byPath.insert(key, pipeline);
    return pipeline;
}

int loadedCount()
{
    return liveModels;
}

} // namespace kestrove::WhisperPipeline
