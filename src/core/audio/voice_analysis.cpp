/*
 * Measures a recording in four separate ways: pitch by autocorrelation, voiceprints from mel
 * cepstra, the speaker of each transcript segment by loudness, and the point where talk stopped.
 * The first two decode the audio file themselves, while the last two work on a loudness profile
 * made beforehand. A voiceprint runs from `mono` through `coefficientFrames`, which filters and
 * transforms one window at a time, to `print`, which averages the windows. Nothing is kept between
 * calls except the mutex around FFTW's planner.
 */
#include "audio/voice_analysis.h"

#include "audio/audio_decoder.h"
#include "audio/close_mic_filter.h"
#include "support/stored_json.h"

#include <fftw3.h>

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace kestrove {
namespace {

void refuse(const QString& path)
{
    throw AudioAnalyzerError(AudioAnalyzerError::Kind::unreadable, path);
}

// A sample count from seconds, halves away from zero, within what a frame may hold.
qint64 samplesIn(double seconds, double rate, const QString& path)
{
    const double count = std::round(seconds * rate);
    // The check comes before the cast, because converting a double that does not fit the integer
    // type is undefined.
    if (!std::isfinite(count) || count > std::numeric_limits<qint32>::max())
        refuse(path);
    return static_cast<qint64>(count);
}

double dot(const float* a, const float* b, qint64 count)
{
    // The sum is kept in single precision and widened only on return. A wider accumulator would
    // slightly shift the clarities and levels that are compared with fixed thresholds.
    float sum = 0;
    for (qint64 i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

// FFTW's planner is not safe to call from two threads at once; running a plan is.
std::mutex& planner()
{
    static std::mutex lock;
    return lock;
}

// 32-bit floats as JSON numbers and back.
QJsonArray numbers(const std::vector<float>& values)
{
    QJsonArray array;
    // Widening a float to double is exact, so narrowing it again in `floats` gives back the same
    // value.
    for (float value : values)
        array.append(static_cast<double>(value));
    return array;
}

std::vector<float> floats(const QJsonObject& object, const QString& key)
{
    std::vector<float> values;
    for (double value : StoredJson::required<std::vector<double>>(object, key))
        values.push_back(static_cast<float>(value));
    return values;
}

} // namespace

// Pitch --------------------------------------------------------------------------------------

std::optional<float> PitchProfile::median(double from, double to) const
{
    const auto count = static_cast<qint64>(hertz.size());
    // Clamping to ±1e15 keeps the cast defined for huge or infinite times; the outer bounds then
    // fit the range to the frames there are. The end is exclusive: with frames of 0.5 s, 1.2 to
    // 2.6 covers frames 2, 3 and 4.
    const qint64 first = std::max<qint64>(0, static_cast<qint64>(std::clamp(std::trunc(from / frameDuration), -1e15, 1e15)));
    const qint64 end = std::min<qint64>(count, static_cast<qint64>(std::clamp(std::trunc(to / frameDuration), -1e15, 1e15)));
    if (end <= first)
        return std::nullopt;
    std::vector<float> voiced;
    for (qint64 i = first; i < end; ++i) {
        if (hertz[static_cast<size_t>(i)] > 0)
            voiced.push_back(hertz[static_cast<size_t>(i)]);
    }
    if (voiced.size() < 3)
        return std::nullopt;
    std::sort(voiced.begin(), voiced.end());
    // For an even count this is the upper of the two middle values, so the result is a pitch that
    // was measured and not an average.
    return voiced[voiced.size() / 2];
}

namespace VoicePitch {

float fundamental(const float* x, qint64 n, float sr)
{
    if (n <= 64)
        return 0;
    // A mean square of 1e-7 is −70 dB; a frame that quiet has no pitch worth searching for.
    if (dot(x, x, n) / static_cast<double>(n) <= 1e-7)
        return 0;
    // The lag is the period in samples, so the highest pitch gives the shortest lag. At 16 kHz the
    // search runs from 50 (320 Hz) to 266 (60 Hz). A 256-sample frame stops at 254, which leaves
    // at least two samples to compare.
    const qint64 shortest = std::max<qint64>(2, static_cast<qint64>(sr / highestHertz));
    const qint64 longest = std::min<qint64>(n - 2, static_cast<qint64>(sr / lowestHertz));
    if (shortest >= longest)
        return 0;

    // Correlations lie between −1 and 1, so an unmeasured neighbour loses the peak test below.
    // That lets the shortest lag count as a peak, and the two spare entries keep reads at lag + 1
    // inside the vector.
    std::vector<float> clarity(static_cast<size_t>(longest + 2), -2.0f); // -2: not measured
    qint64 best = -1;
    float bestClarity = 0;
    for (qint64 lag = shortest; lag <= longest; ++lag) {
        // Only the overlapping samples are compared. Dividing by the energies of both overlapping
        // parts keeps long lags, which have fewer samples, on the same scale as short ones.
        const qint64 m = n - lag;
        const double r = dot(x, x + lag, m);
        const double e1 = dot(x, x, m);
        const double e2 = dot(x + lag, x + lag, m);
        const double norm = std::sqrt(e1 * e2);
        // Written as a negation so that NaN is skipped too. A silent overlap would otherwise
        // divide by zero.
        if (!(norm > 1e-9))
            continue;
        clarity[static_cast<size_t>(lag)] = static_cast<float>(r / norm);
        if (clarity[static_cast<size_t>(lag)] > bestClarity) {
            bestClarity = clarity[static_cast<size_t>(lag)];
            best = lag;
        }
    }
    if (best < 0 || bestClarity < minimumClarity)
        return 0;
    // Octave guard: an earlier peak nearly as clear is the true period and the best lag a multiple
    // of it. Only a peak counts: the slope just before the best lag is not a period.
    for (qint64 lag = shortest; lag < best; ++lag) {
        const float c = clarity[static_cast<size_t>(lag)];
        const bool peak = c >= clarity[static_cast<size_t>(lag) - 1] && c >= clarity[static_cast<size_t>(lag) + 1];
        // At 16 kHz, with a best clarity of 0.92 at lag 160 and a peak of 0.88 at lag 80, the
        // limit is 0.828. Lag 80 wins and the pitch is 200 Hz instead of 100.
        if (c >= 0.9f * bestClarity && peak) {
            best = lag;
            break;
        }
    }
    return sr / static_cast<float>(best);
}

PitchProfile profile(const QString& path, double frameDuration)
{
    AudioDecoder decoder(path);
    const auto sr = static_cast<float>(decoder.sampleRate());
    if (!(sr > 0) || decoder.channelCount() <= 0)
        refuse(path);
    const qint64 frame = std::max<qint64>(256, samplesIn(frameDuration, sr, path));
    PitchProfile result { {}, frameDuration };
    AudioBlock block;
    // Holds the samples that did not fill a frame, so frames run on across block edges however
    // many samples a read returns.
    std::vector<float> pending;
    while (decoder.read(block, 64 * frame) > 0) {
        pending.insert(pending.end(), block.channels[0].begin(), block.channels[0].begin() + block.frames);
        size_t taken = 0;
        while (pending.size() - taken >= static_cast<size_t>(frame)) {
            result.hertz.push_back(fundamental(pending.data() + taken, frame, sr));
            taken += static_cast<size_t>(frame);
        }
        // Used samples are erased once per block and not once per frame, which would move the rest
        // of the buffer each time.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    return result;
}

} // namespace VoicePitch

// Voiceprints --------------------------------------------------------------------------------

float Voiceprint::distance(const Voiceprint& other) const
{
    // An empty print or one with another number of coefficients cannot be compared. The greatest
    // float makes it lose any search for the nearest print.
    if (mean.empty() || mean.size() != other.mean.size())
        return std::numeric_limits<float>::max();
    double sum = 0;
    for (size_t k = 0; k < mean.size(); ++k) {
        const float deviation = k < spread.size() ? spread[k] : 0.0f;
        // The floor of 0.001 avoids a division by zero for a coefficient that did not vary or has
        // no stored spread. Differences of 3 and 4 at a spread of 1 give √((9 + 16) / 2), about
        // 3.54.
        const double z = (mean[k] - other.mean[k]) / std::max(deviation, 0.001f);
        sum += z * z;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(mean.size())));
}

Voiceprint Voiceprint::fromJson(const QJsonObject& object)
{
    // The values follow the order of the struct's members. The list lengths are not compared here;
    // `distance` copes with a short spread and with means of different sizes.
    return { floats(object, QStringLiteral("mean")), floats(object, QStringLiteral("spread")),
        StoredJson::required<double>(object, QStringLiteral("seconds")) };
}

QJsonObject Voiceprint::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("mean"), numbers(mean));
    object.insert(QStringLiteral("spread"), numbers(spread));
    StoredJson::put(object, QStringLiteral("seconds"), seconds);
    return object;
}

namespace VoiceprintReader {

Stretch mono(const QString& path, double from, double to)
{
    AudioDecoder decoder(path);
    const auto sr = static_cast<float>(decoder.sampleRate());
    if (!(sr > 0) || decoder.channelCount() <= 0)
        refuse(path);
    const double startSeconds = std::max(from, 0.0) * sr;
    // A start at or past the end gives an empty stretch that still carries the rate, not an error.
    if (!(startSeconds < static_cast<double>(decoder.length())))
        return { {}, sr };
    const auto start = static_cast<qint64>(startSeconds);
    const qint64 rest = decoder.length() - start;
    qint64 count = rest;
    // The length is capped at what remains before the cast, so a very late `to` cannot overflow
    // the integer. At 16 kHz, 2 to 5 s gives a start of 32000 and a count of 48000.
    if (std::isfinite(to))
        count = std::min(rest, static_cast<qint64>(std::min(std::max(to - from, 0.0) * sr, static_cast<double>(rest))));
    if (count <= 0)
        return { {}, sr };
    decoder.skip(start);
    AudioBlock block;
    decoder.read(block, count);
    // The read may return fewer samples than asked for, so the buffer is cut to the frames it
    // delivered.
    block.channels[0].resize(static_cast<size_t>(block.frames));
    return { std::move(block.channels[0]), sr };
}

// Places 28 points evenly on the mel scale from 80 Hz to 8 kHz, or to half the sample rate if that
// is lower, and turns them into bins. Each band is a triangle over three neighbouring points, so
// adjacent bands overlap. Points 4, 6 and 9 give weights 0, 0.5, 1, 2/3 and 1/3 for bins 4 to 8.
FilterBank melFilterBank(int fftSize, float sampleRate)
{
    const auto mel = [](float hz) { return 2595.0f * std::log10(1.0f + hz / 700.0f); };
    const auto hertz = [](float m) { return 700.0f * (std::pow(10.0f, m / 2595.0f) - 1.0f); };
    const float top = std::min(sampleRate / 2.0f, 8000.0f);
    const float bottom = mel(80.0f);
    std::vector<int> points;
    for (int k = 0; k < melBands + 2; ++k) {
        const float m = bottom + (mel(top) - bottom) * static_cast<float>(k) / static_cast<float>(melBands + 1);
        points.push_back(static_cast<int>(hertz(m) / sampleRate * static_cast<float>(fftSize)));
    }
    FilterBank bank(melBands);
    for (int b = 1; b <= melBands; ++b) {
        const int left = points[static_cast<size_t>(b - 1)];
        const int centre = points[static_cast<size_t>(b)];
        const int right = points[static_cast<size_t>(b + 1)];
        auto& band = bank[static_cast<size_t>(b - 1)];
        // When two points fall into the same bin, the loop on that side does not run, so its
        // division by zero cannot happen. The check against fftSize / 2 keeps bins within what
        // `magnitudes` returns.
        for (int j = left; j < centre; ++j) {
            if (j < fftSize / 2)
                band.emplace_back(j, static_cast<float>(j - left) / static_cast<float>(centre - left));
        }
        for (int j = centre; j < right; ++j) {
            if (j < fftSize / 2)
                band.emplace_back(j, static_cast<float>(right - j) / static_cast<float>(right - centre));
        }
    }
    return bank;
}

std::vector<float> magnitudes(const std::vector<float>& windowed, int fftSize)
{
    std::vector<float> input(windowed);
    // Zeros fill the window up to the transform's length, since the plan reads fftSize samples.
    input.resize(static_cast<size_t>(fftSize), 0.0f);
    auto* output = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(fftSize / 2 + 1)));
    fftwf_plan plan;
    {
        const std::lock_guard lock(planner());
        // FFTW_ESTIMATE leaves the arrays untouched while planning. A measuring flag would
        // overwrite the input, which is already filled here.
        plan = fftwf_plan_dft_r2c_1d(fftSize, input.data(), output, FFTW_ESTIMATE);
    }
    fftwf_execute(plan);
    // The transform yields fftSize / 2 + 1 bins; the last one, at half the sample rate, is left
    // out.
    std::vector<float> power(static_cast<size_t>(fftSize / 2));
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = output[i][0] * output[i][0] + output[i][1] * output[i][1];
    {
        // Destroying a plan needs the lock as much as making one does; only the execution runs
        // outside it.
        const std::lock_guard lock(planner());
        fftwf_destroy_plan(plan);
    }
    fftwf_free(output);
    return power;
}

std::vector<float> cosineTransform(const std::vector<float>& values)
{
    const auto m = static_cast<double>(values.size());
    std::vector<float> result;
    // Starting at 1 leaves out the plain sum of the bands, which mostly carries loudness. Scaling
    // the sound adds the same amount to each log energy, and that cancels in the cosine sums kept
    // here.
    for (int k = 1; k < coefficients; ++k) {
        double sum = 0;
        for (size_t n = 0; n < values.size(); ++n)
            sum += values[n] * std::cos(std::numbers::pi * k * (static_cast<double>(n) + 0.5) / m);
        result.push_back(static_cast<float>(sum));
    }
    return result;
}

std::vector<std::vector<float>> coefficientFrames(const QString& path, double from, double to)
{
    const Stretch stretch = mono(path, from, to);
    if (stretch.samples.empty())
        return {};
    const double sr = stretch.sampleRate;
    const auto window = std::max<qint64>(256, std::llround(sr * windowDuration));
    const auto hop = std::max<qint64>(128, std::llround(sr * hopDuration));
    // The next power of two that holds the window. At 44.1 kHz the window is 1411 samples, the hop
    // 706 and the transform 2048.
    const int fftSize = 1 << static_cast<int>(std::ceil(std::log2(static_cast<double>(window))));
    const FilterBank bank = melFilterBank(fftSize, stretch.sampleRate);
    std::vector<float> hann(static_cast<size_t>(window));
    for (qint64 i = 0; i < window; ++i)
        hann[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / static_cast<double>(window - 1)));

    std::vector<std::vector<float>> frames;
    const auto total = static_cast<qint64>(stretch.samples.size());
    std::vector<float> windowed(static_cast<size_t>(window));
    std::vector<float> energies(melBands);
    // Windows overlap by about half. One that would run past the end is not taken, so a stretch
    // shorter than a window gives no frames.
    for (qint64 start = 0; start + window <= total; start += hop) {
        const float* samples = stretch.samples.data() + start;
        const double meanSquare = dot(samples, samples, window) / static_cast<double>(window);
        // Loudness is taken before the Hann window lowers it. Silent windows leave no entry, so
        // positions in `frames` do not map to times. The 1e-12 floor keeps the logarithm finite
        // for pure zeros.
        if (10.0 * std::log10(std::max(meanSquare, 1e-12)) <= silenceFloorDB)
            continue;
        for (qint64 i = 0; i < window; ++i)
            windowed[static_cast<size_t>(i)] = samples[i] * hann[static_cast<size_t>(i)];
        const std::vector<float> power = magnitudes(windowed, fftSize);
        for (size_t b = 0; b < bank.size(); ++b) {
            float energy = 0;
            for (const auto& [bin, weight] : bank[b])
                energy += weight * power[static_cast<size_t>(bin)];
            // The floor also covers a band that holds no bins, whose energy stays 0.
            energies[b] = std::log(std::max(energy, 1e-10f));
        }
        frames.push_back(cosineTransform(energies));
    }
    return frames;
}

std::optional<Voiceprint> print(const QString& path, double from, double to, double minimumSeconds)
{
    const std::vector<std::vector<float>> frames = coefficientFrames(path, from, to);
    const double seconds = static_cast<double>(frames.size()) * hopDuration;
    // The empty check is needed even with a minimum of 0, because the width is read from the first
    // frame. 100 voiced windows count as 1.6 s.
    if (frames.empty() || seconds < minimumSeconds)
        return std::nullopt;
    const size_t width = frames.front().size();
    std::vector<float> mean(width, 0.0f), spread(width, 0.0f);
    for (size_t k = 0; k < width; ++k) {
        double sum = 0;
        for (const auto& frame : frames)
            sum += frame[k];
        mean[k] = static_cast<float>(sum / static_cast<double>(frames.size()));
        double squares = 0;
        for (const auto& frame : frames)
            squares += (frame[k] - mean[k]) * (frame[k] - mean[k]);
        spread[k] = static_cast<float>(std::sqrt(squares / static_cast<double>(frames.size())));
    }
    return Voiceprint { mean, spread, seconds };
}

} // namespace VoiceprintReader

// Sides of the desk --------------------------------------------------------------------------

namespace WhoIsSpeaking {

QString rawValue(Side side)
{
    return side == Side::rep ? QStringLiteral("rep") : QStringLiteral("customer");
}

std::optional<Side> sideFromRawValue(const QString& text)
{
    if (text == QStringLiteral("rep"))
        return Side::rep;
    if (text == QStringLiteral("customer"))
        return Side::customer;
    return std::nullopt;
}

// Judges each segment against those starting within 150 s of it, so a slow change in recording
// level does not tip the split. Levels are looked up by segment index, so they must match the
// segments one to one and in order.
std::optional<std::vector<Side>> sides(const Transcript& transcript, const LoudnessProfile& profile, float toleranceDB)
{
    const std::vector<float> levels = CloseMicFilter::levels(transcript, profile);
    if (levels.size() < 6)
        return std::nullopt;
    const auto& segments = transcript.segments;
    std::vector<Side> result;
    std::vector<float> nearby;
    int reps = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        nearby.clear();
        for (size_t j = 0; j < segments.size(); ++j) {
            if (std::abs(segments[j].start - segments[i].start) <= 150.0)
                nearby.push_back(levels[j]);
        }
        std::sort(nearby.begin(), nearby.end());
        // The segment is its own neighbour, so the list is never empty. The position rounds down:
        // of 11 levels it picks index 9, the second loudest, so a single shout does not set the
        // desk level.
        const float desk = nearby[static_cast<size_t>(static_cast<double>(nearby.size() - 1) * 0.95)];
        const bool rep = levels[i] >= CloseMicFilter::splitPoint(nearby, desk, toleranceDB);
        reps += rep ? 1 : 0;
        result.push_back(rep ? Side::rep : Side::customer);
    }
    const double share = static_cast<double>(reps) / static_cast<double>(segments.size());
    // Such a lopsided split suggests the levels do not separate two people. Of 10 segments, 3 to 8
    // must fall to the rep for the result to stand.
    if (share <= 0.2 || share >= 0.9)
        return std::nullopt;
    return result;
}

Labelled labelled(const Transcript& transcript, const LoudnessProfile& profile)
{
    const auto found = sides(transcript, profile, 12.0f);
    if (!found)
        return { transcript, false };
    Labelled result { transcript, true };
    for (size_t i = 0; i < result.transcript.segments.size(); ++i) {
        QString& text = result.transcript.segments[i].text;
        QString rest = text.trimmed();
        // A blank segment keeps its text and gets no label, though it still took part in the
        // split.
        if (rest.isEmpty())
            continue;
        // The marker is removed before the label goes on, so ">> Hello" becomes "REP: Hello".
        if (rest.startsWith(QStringLiteral(">>")))
            rest = rest.mid(2);
        text = ((*found)[i] == Side::rep ? QStringLiteral("REP") : QStringLiteral("CUSTOMER")) + QStringLiteral(": ")
            + rest.trimmed();
    }
    return result;
}

} // namespace WhoIsSpeaking

namespace WalkedAway {

std::optional<double> endOfConversation(const LoudnessProfile& profile, float toleranceDB, double minimumAbandoned)
{
    const double fd = profile.frameDuration;
    const auto n = static_cast<qint64>(profile.dbfs.size());
    const double total = fd * static_cast<double>(n);
    if (n == 0 || !(total > minimumAbandoned))
        return std::nullopt;
    std::vector<float> sorted = profile.dbfs;
    std::sort(sorted.begin(), sorted.end());
    // The 98th percentile stands for loud speech, so a few bangs do not raise the bar. Of 1000
    // frames it is index 979, with 20 frames above it. Sorting a copy leaves the profile in time
    // order for the search below.
    const float loud = sorted[static_cast<size_t>(static_cast<double>(n - 1) * 0.98)];
    qint64 last = -1;
    // Searching from the end finds the latest loud frame at once. With a tolerance of zero or
    // more, the frame that supplied `loud` passes the test itself.
    for (qint64 i = n - 1; i >= 0; --i) {
        if (profile.dbfs[static_cast<size_t>(i)] >= loud - toleranceDB) {
            last = i;
            break;
        }
    }
    if (last < 0)
        return std::nullopt;
    const double t = fd * static_cast<double>(last);
    if (total - t < minimumAbandoned)
        return std::nullopt;
    // With 1000 s recorded and the last loud frame at 800 s, the 200 s after it exceed a minimum
    // of 150 and the result is 803. The cap matters when the minimum is shorter than the padding.
    return std::min(t + padding, total);
}

} // namespace WalkedAway

} // namespace kestrove
