/*
 * Turns a recording into timed text with a speech model that is loaded once and then kept.
 * prepare() fetches or builds the model and stores it under the lock; transcribe() calls it, takes
 * its own share of the model and sends the slow work to the background pool. There
 * transcribeBlocking() runs the model with the vocabulary as prompt, judges the result with
 * looksDegenerate(), perhaps runs it again without the prompt, and strips the markers from the
 * text.
 */
#include "audio/whisper_transcriber.h"

#include "audio/whisper_pipeline.h"
#include "support/background.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace kestrove {
namespace {

constexpr qsizetype kMostPromptTokens = 160;
// Must equal the engine's window length, as fraction() turns window numbers into seconds with it.
constexpr double kWindowSeconds = 30.0;

const QRegularExpression& specialToken()
{
    // The inner part may not hold a bar, so in "<|a|>word<|b|>" two markers are matched and "word"
    // survives.
    static const QRegularExpression pattern(QStringLiteral("<\\|[^|]*\\|>"));
    return pattern;
}

QString withoutSpecialTokens(QString text)
{
    return text.remove(specialToken()).trimmed();
}

qsizetype letterCount(const QString& text)
{
    // Counted by code point, so a letter outside the 16-bit range counts once; digits and
    // punctuation do not count.
    qsizetype letters = 0;
    for (const char32_t character : text.toUcs4()) {
        if (QChar::isLetter(character))
            ++letters;
    }
    return letters;
}

// Ends once either the transcriber or the caller of this transcription asks it to stop.
Transcript transcribeBlocking(const SpeechPipeline& pipeline, const QString& path, const Transcriber::Progress& report,
    std::stop_token forGood, std::stop_token call)
{
    // Declared before the callbacks, which refer to it, so it is destroyed after them. A token
    // that was already stopped runs its callback during construction, so an earlier stop is not
    // lost.
    std::stop_source either;
    const auto ask = [&either] { either.request_stop(); };
    const std::stop_callback onForGood(forGood, ask);
    const std::stop_callback onCall(call, ask);
    const std::stop_token stop = either.get_token();

    SpeechDecoding decoding { WhisperTranscriber::promptTokens(pipeline.tokenizer()), true };
    // The length comes from the audio the engine reads, so the file is decoded once.
    const SpeechPipeline::WindowProgress window = [&](int index, double seconds) {
        if (const std::optional<double> fraction = WhisperTranscriber::fraction(index, seconds))
            report(*fraction);
    };

    std::vector<SpeechResult> results = pipeline.transcribe(path, decoding, window, stop);
    if (WhisperTranscriber::looksDegenerate(results)) {
        std::fputs("whisper: transcript came back degenerate — retrying without the vocabulary\n", stderr);
        std::fflush(stderr);
        decoding.promptTokens.clear();
        decoding.prefillPrompt = false;
        // The pipeline numbers its windows from 0 again here, so the reported progress drops back
        // for the second run.
        std::vector<SpeechResult> retried = pipeline.transcribe(path, decoding, window, stop);
        // A retry that is no better does not replace what the vocabulary gave.
        if (!WhisperTranscriber::looksDegenerate(retried))
            results = std::move(retried);
    }

    Transcript transcript;
    for (const SpeechResult& result : results) {
        for (const SpeechSegment& segment : result.segments) {
            QString text = withoutSpecialTokens(segment.text);
            // A segment of nothing but markers or blanks is dropped, so the transcript may end up
            // with no segments.
            if (!text.isEmpty())
                transcript.segments.push_back({ double(segment.start), double(segment.end), std::move(text) });
        }
    }
    transcript.language = results.empty() ? QStringLiteral("en") : results.front().language;
    // Windows report as they start, so 60 seconds of audio in two windows would otherwise end at
    // 0.5.
    report(1.0);
    return transcript;
}

} // namespace

// The base is initialised first, so the message reads modelName before it is moved from.
TranscriberError::TranscriberError(Kind kind, QString modelName)
    : Error(QStringLiteral("Speech model %1 could not be loaded").arg(modelName))
    , kind_(kind)
    , modelName_(std::move(modelName))
{
}

WhisperTranscriber::WhisperTranscriber(QString modelName)
    : WhisperTranscriber(std::move(modelName), SpeechModelStore::Source::defaults())
{
}

WhisperTranscriber::WhisperTranscriber(QString modelName, SpeechModelStore::Source source)
    : modelName_(std::move(modelName)), source_(std::move(source))
{
}

// A non-empty build_ makes prepare() skip loadModel(), so source_ is not used.
WhisperTranscriber::WhisperTranscriber(QString modelName, PipelineBuilder build)
    : modelName_(std::move(modelName)), build_(std::move(build))
{
}

const QString& WhisperTranscriber::dealershipVocabulary()
{
    // promptTokens() cuts from the front, so what stands last here is the surest to reach the
    // decoder. The runs of spaces are part of the text and of its tokens.
    static const QString vocabulary = QStringLiteral(
        "Toyota Camry, Corolla, RAV4, RAV4 Cruiser, Kluger, Prado, LandCruiser,     Hilux, HiAce, Yaris, C-HR, "
        "Fortuner, Aurion. Mazda CX-5, CX-3, Mazda3.     Ford Ranger, Focus, Everest. Hyundai i30, Tucson, Santa "
        "Fe. Kia Sportage,     Cerato, Carnival. Mitsubishi Triton, Outlander, ASX. Nissan X-Trail, Navara.     "
        "Subaru Forester, Outback. Volkswagen Golf, Tiguan, Amarok. Isuzu D-Max, MU-X.     Honda CR-V, HR-V. "
        "Holden Commodore."
        "\n\n"
        "Trim and spec: Cruiser, GXL, GX, Sahara, SR5, Altitude, Edge, Ascent Sport,     all-wheel drive, "
        "two-wheel drive, tow bar, sunroof, alloys, black rims."
        "\n\n"
        "Dealership terms: changeover price, trade-in, part exchange, valuation,     allowance, PPSR, rego, "
        "comprehensive insurance, extended warranty, capped     price servicing, paint protection, window tint, "
        "scratch and dent cover,     drive away, on-roads, deposit, finance, balloon, residual.");
    return vocabulary;
}

const QStringList& WhisperTranscriber::stockPhrases()
{
    // Keep these in lower case: looksDegenerate() lowers only the transcript, then looks for each
    // phrase anywhere in it.
    static const QStringList phrases {
        QStringLiteral("i'm sorry"),
        QStringLiteral("im sorry"),
        QStringLiteral("thank you for watching"),
        QStringLiteral("thanks for watching"),
        QStringLiteral("silence"),
        QStringLiteral("blank_audio"),
        QStringLiteral("subtitles by"),
        QStringLiteral("amara.org"),
    };
    return phrases;
}

bool WhisperTranscriber::looksDegenerate(const std::vector<SpeechResult>& results)
{
    QStringList texts;
    for (const SpeechResult& result : results) {
        for (const SpeechSegment& segment : result.segments)
            texts.append(segment.text);
    }
    // Markers go before counting, or the letters inside them would pass for speech. No results at
    // all give 0 letters, which counts as degenerate.
    const QString text = withoutSpecialTokens(texts.join(QLatin1Char(' ')));
    const qsizetype letters = letterCount(text);
    if (letters < 3)
        return true;
    // "Thanks for watching!" has 17 letters and so goes on to the phrase check, which it fails; a
    // long transcript may hold the same words and pass.
    if (letters > 59)
        return false;
    const QString lower = text.toLower();
    return std::any_of(stockPhrases().begin(), stockPhrases().end(),
        [&](const QString& phrase) { return lower.contains(phrase); });
}

std::vector<int> WhisperTranscriber::promptTokens(const SpeechTokenizer* tokenizer)
{
    if (!tokenizer)
        return {};
    const int special = tokenizer->specialTokenBegin();
    std::vector<int> ordinary;
    // The leading space makes the first word encode as it does in mid-sentence, since the
    // vocabulary has separate tokens for words after a space.
    for (const int token : tokenizer->encode(QLatin1Char(' ') + dealershipVocabulary())) {
        if (token < special)
            ordinary.push_back(token);
    }
    // Of 200 tokens, the first 40 go and the last 160 stay.
    if (qsizetype(ordinary.size()) > kMostPromptTokens)
        ordinary.erase(ordinary.begin(), ordinary.end() - kMostPromptTokens);
    return ordinary;
}

std::optional<double> WhisperTranscriber::fraction(int window, double length)
{
    // Written as a negation so that NaN is turned away too.
    if (!(length > 0))
        return std::nullopt;
    // Window 2 of 120 seconds gives 2 * 30 / 120 = 0.5. The engine can advance by less than a full
    // window, so the number may run past the length; the cap holds it at 1.
    return std::min(double(window) * kWindowSeconds / length, 1.0);
}

bool WhisperTranscriber::isLoaded() const
{
    return storedPipeline() != nullptr;
}

std::shared_ptr<SpeechPipeline> WhisperTranscriber::storedPipeline() const
{
    std::lock_guard guard(lock_);
    return storedPipeline_;
}

QCoro::Task<> WhisperTranscriber::prepare(std::function<void(double)> downloadProgress)
{
    // The lock is not held while loading, so two overlapping calls can both get past this check;
    // for a model file, WhisperPipeline::load() then hands both the same copy.
    if (storedPipeline())
        co_return;
    std::shared_ptr<SpeechPipeline> pipeline;
    if (build_)
        pipeline = co_await build_();
    else
        pipeline = co_await loadModel(std::move(downloadProgress));
    // A builder that gives null stores nothing, and transcribe() then throws modelUnavailable.
    if (pipeline) {
        std::lock_guard guard(lock_);
        storedPipeline_ = std::move(pipeline);
    }
}

QCoro::Task<std::shared_ptr<SpeechPipeline>> WhisperTranscriber::loadModel(std::function<void(double)> downloadProgress)
{
    const QString path = co_await SpeechModelStore::ensure(modelName_, source_, std::move(downloadProgress));
    const auto load = [path] { return WhisperPipeline::load(path); };
    std::shared_ptr<SpeechPipeline> pipeline = co_await inBackground(load);
    if (!pipeline)
        throw TranscriberError::modelUnavailable(modelName_);
    co_return pipeline;
}

QCoro::Task<Transcript> WhisperTranscriber::transcribe(QString path, Progress progress, std::stop_token stop)
{
    const std::stop_token forGood = stop_.get_token();
    // Checked before prepare(), so a stopped call does not start a download or a load.
    if (forGood.stop_requested() || stop.stop_requested())
        throw Stopped();
    co_await prepare();
    const std::shared_ptr<SpeechPipeline> pipeline = storedPipeline();
    if (!pipeline)
        throw TranscriberError::modelUnavailable(modelName_);
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
    Progress report = progress ? std::move(progress) : [](double) { };
    // Everything is captured by value and `this` is not, so the job keeps the model alive by
    // itself. The progress callback is called from the job, on the pool.
    const auto work
        = [pipeline, path, report, forGood, stop] { return transcribeBlocking(*pipeline, path, report, forGood, stop); };
    co_return co_await inBackground(work);
}

void WhisperTranscriber::stop()
{
    // A stop source cannot be reset, so each later transcribe() on this object throws Stopped as
    // well.
    stop_.request_stop();
}

} // namespace kestrove
