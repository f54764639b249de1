#include "whisper_test_model.h"

#include <QBuffer>
#include <QDataStream>
#include <QFloat16>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace kestrove::test {
namespace {

// English-only Whisper: 51864 ids, of which the file lists the 50256 ordinary ones; the engine
// names the rest (end of text 50256, start of transcript 50257, timestamps from 50363 on, one per
// 0.02 s).
constexpr int kVocabulary = 51864;
constexpr int kEndOfText = 50256;
constexpr int kStartOfTranscript = 50257;
constexpr int kFirstTimestamp = 50363;
constexpr int kAudioContext = 1500; // 30 s of 10 ms mel frames, halved by the encoder
constexpr int kTextContext = 448;
constexpr int kMels = 80;
constexpr int kState = 32;
constexpr int kHeads = 2;

// GPT-2 writes each byte of a token as one printable character; this undoes it.
QHash<char32_t, char> printableToByte()
{
    QHash<char32_t, char> map;
    int extra = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const bool printable = (byte >= '!' && byte <= '~') || (byte >= 0xA1 && byte <= 0xAC) || (byte >= 0xAE);
        map.insert(printable ? char32_t(byte) : char32_t(256 + extra++), char(byte));
    }
    return map;
}

// Seeded uniform noise of a given standard deviation (xorshift64*: fast enough for a few hundred
// million weights).
class Noise {
public:
    explicit Noise(unsigned seed) : state_(0x9E3779B97F4A7C15ull ^ seed) { }

    std::vector<float> values(size_t count, float deviation)
    {
        std::vector<float> made(count, 0.0f);
        if (deviation == 0.0f)
            return made;
        const float half = deviation * std::sqrt(3.0f); // uniform on [-half, half)
        for (float& value : made) {
            state_ ^= state_ >> 12;
            state_ ^= state_ << 25;
            state_ ^= state_ >> 27;
            const std::uint64_t bits = state_ * 0x2545F4914F6CDD1Dull;
            value = half * (float(bits >> 40) / float(1ull << 23) - 1.0f);
        }
        return made;
    }

private:
    std::uint64_t state_;
};

class Writer {
public:
    explicit Writer(QIODevice* device) : stream_(device) { stream_.setByteOrder(QDataStream::LittleEndian); }

    void integer(std::int32_t value) { stream_ << value; }
    void raw(const QByteArray& data) { stream_.writeRawData(data.constData(), int(data.size())); }
    template <class Number> void numbers(const std::vector<Number>& values)
    {
        stream_.writeRawData(reinterpret_cast<const char*>(values.data()), int(values.size() * sizeof(Number)));
    }

    // One tensor, dimensions innermost first (the engine's order). Matrices and convolution
    // kernels are 16-bit floats as in a real model (the engine's convolution needs them so);
    // vectors and positional embeddings are 32-bit.
    void tensor(const QString& name, const std::vector<int>& shape, const std::vector<float>& values = {})
    {
        const bool half = shape.size() >= 2 && !name.endsWith(QLatin1String(".bias"))
            && !name.endsWith(QLatin1String("positional_embedding"));
        const size_t count = elements(shape);
        if (!values.empty() && values.size() != count)
            throw std::logic_error("tensor size");
        const QByteArray utf8 = name.toUtf8();
        integer(std::int32_t(shape.size()));
        integer(std::int32_t(utf8.size()));
        integer(half ? 1 : 0);
        for (const int dimension : shape)
            integer(dimension);
        raw(utf8);
        const std::vector<float> data = values.empty() ? std::vector<float>(count, 0.0f) : values;
        if (half)
            numbers(std::vector<qfloat16>(data.begin(), data.end()));
        else
            numbers(data);
    }

    static size_t elements(const std::vector<int>& shape)
    {
        size_t count = 1;
        for (const int dimension : shape)
            count *= size_t(dimension);
        return count;
    }

    bool failed() const { return stream_.status() != QDataStream::Ok; }

private:
    QDataStream stream_;
};

std::vector<float> filled(size_t count, float value)
{
    return std::vector<float>(count, value);
}

// How a model is made: its shape, the chain of tokens every window decodes to, and how loud the
// random weights of the encoder and of the decoder are (0: silent).
struct Recipe {
    WhisperShape shape;
    std::vector<int> chain;
    float encoderNoise = 0;
    float decoderNoise = 0;
    unsigned seed = 1;
};

// One block: layer norms at their neutral values; attention, cross-attention and feed-forward
// weights random at `noise` (all zero when silent: every position then keeps its input), the
// feed-forward layer's unless given.
void block(Writer& out, Noise& noise, const QString& prefix, int state, bool cross, float deviation,
    const std::vector<float>& up = {}, const std::vector<float>& down = {})
{
    const QStringList norms = cross ? QStringList { "attn_ln", "mlp_ln", "cross_attn_ln" } : QStringList { "attn_ln", "mlp_ln" };
    for (const QString& norm : norms) {
        out.tensor(prefix + norm + ".weight", { state }, filled(size_t(state), 1.0f));
        out.tensor(prefix + norm + ".bias", { state });
    }
    const size_t square = size_t(state) * size_t(state);
    const QStringList attentions = cross ? QStringList { "attn", "cross_attn" } : QStringList { "attn" };
    for (const QString& attention : attentions) {
        out.tensor(prefix + attention + ".query.weight", { state, state }, noise.values(square, deviation));
        out.tensor(prefix + attention + ".query.bias", { state });
        out.tensor(prefix + attention + ".key.weight", { state, state }, noise.values(square, deviation));
        out.tensor(prefix + attention + ".value.weight", { state, state }, noise.values(square, deviation));
        out.tensor(prefix + attention + ".value.bias", { state });
        out.tensor(prefix + attention + ".out.weight", { state, state }, noise.values(square, deviation));
        out.tensor(prefix + attention + ".out.bias", { state });
    }
    out.tensor(prefix + "mlp.0.weight", { state, 4 * state }, up.empty() ? noise.values(4 * square, deviation) : up);
    out.tensor(prefix + "mlp.0.bias", { 4 * state });
    out.tensor(prefix + "mlp.2.weight", { 4 * state, state }, down.empty() ? noise.values(4 * square, deviation) : down);
    out.tensor(prefix + "mlp.2.bias", { state });
}

int tokenOf(const QString& word)
{
    const std::vector<QByteArray>& tokens = englishTokens();
    const auto found = std::find(tokens.begin(), tokens.end(), word.toUtf8());
    if (found == tokens.end())
        throw std::invalid_argument("not one token: " + word.toStdString());
    return int(found - tokens.begin());
}

int timestamp(double seconds)
{
    return kFirstTimestamp + int(std::lround(seconds / 0.02));
}

// The decoder's chain of tokens: start of transcript, then each segment's opening timestamp,
// words and closing timestamp, then end of text.
std::vector<int> chainOf(const std::vector<SpokenSegment>& segments, int state)
{
    std::vector<int> chain { kStartOfTranscript };
    for (const SpokenSegment& segment : segments) {
        chain.push_back(timestamp(segment.start));
        for (const QString& word : segment.words)
            chain.push_back(tokenOf(word));
        chain.push_back(timestamp(segment.end));
    }
    chain.push_back(kEndOfText);
    if (int(chain.size()) * 2 > state)
        throw std::invalid_argument("too many words for the model's width");
    std::vector<int> sorted = chain;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw std::invalid_argument("a token appears twice in what the model says");
    return chain;
}

void writeModel(QIODevice* device, const Recipe& recipe)
{
    // Each token of the chain gets its own direction in the model's space, and the feed-forward
    // layer of the last decoder block turns each token's direction into that of the token after
    // it, so decoding walks the chain whatever the audio says. Random weights elsewhere are kept
    // small enough not to drown that.
    const int state = recipe.shape.state;
    const int layers = recipe.shape.layers;
    const std::vector<int>& chain = recipe.chain;
    Noise noise(recipe.seed);

    // Direction j: +1 and -1 in a pair of its own, so directions are orthogonal and of mean zero
    // (layer norm keeps them as they are).
    const auto direction = [state](int j) {
        std::vector<float> v(size_t(state), 0.0f);
        v[size_t(2 * j)] = float(M_SQRT1_2);
        v[size_t(2 * j + 1)] = -float(M_SQRT1_2);
        return v;
    };
    constexpr float kEmbedding = 4.0f; // how far a token's own logit stands above the rest
    constexpr float kStep = 100.0f; // how strongly a token points at the next one
    const float normed = std::sqrt(float(state)); // a unit direction after layer norm

    Writer out(device);
    out.integer(0x67676d6c); // "ggml"
    for (const int value : { kVocabulary, kAudioContext, state, recipe.shape.heads, layers, kTextContext, state,
             recipe.shape.heads, layers, kMels, 1 })
        out.integer(value);
    out.integer(kMels); // mel filters: unused by these weights
    out.integer(201);
    out.numbers(filled(size_t(kMels) * 201, 0.0f));
    const std::vector<QByteArray>& tokens = englishTokens();
    out.integer(std::int32_t(tokens.size()));
    for (const QByteArray& token : tokens) {
        out.integer(std::int32_t(token.size()));
        out.raw(token);
    }

    // The encoder: what it hears reaches the decoder only faintly.
    const float heard = recipe.encoderNoise;
    out.tensor(QStringLiteral("encoder.positional_embedding"), { state, kAudioContext },
        noise.values(size_t(state) * kAudioContext, heard));
    out.tensor(QStringLiteral("encoder.conv1.weight"), { 3, kMels, state }, noise.values(size_t(3 * kMels) * state, heard));
    out.tensor(QStringLiteral("encoder.conv1.bias"), { 1, state });
    out.tensor(QStringLiteral("encoder.conv2.weight"), { 3, state, state }, noise.values(size_t(3 * state) * state, heard));
    out.tensor(QStringLiteral("encoder.conv2.bias"), { 1, state });
    out.tensor(QStringLiteral("encoder.ln_post.weight"), { state }, filled(size_t(state), 1.0f));
    out.tensor(QStringLiteral("encoder.ln_post.bias"), { state });
    for (int layer = 0; layer < layers; ++layer)
        block(out, noise, QStringLiteral("encoder.blocks.%1.").arg(layer), state, false, heard);

    // The decoder.
    const float faint = recipe.decoderNoise;
    std::vector<float> embedding = noise.values(size_t(state) * kVocabulary, faint);
    std::vector<float> up = noise.values(size_t(4 * state) * state, faint); // hidden unit j fires on token j
    std::vector<float> down = noise.values(size_t(state) * 4 * state, faint); // and writes token j+1's direction
    for (size_t j = 0; j < chain.size(); ++j) {
        const std::vector<float> own = direction(int(j));
        for (int i = 0; i < state; ++i) {
            embedding[size_t(chain[j]) * state + size_t(i)] = kEmbedding * own[size_t(i)];
            up[j * state + size_t(i)] = own[size_t(i)];
        }
        if (j + 1 < chain.size()) {
            const std::vector<float> next = direction(int(j + 1));
            for (int i = 0; i < state; ++i)
                down[size_t(i) * 4 * state + j] = kStep * next[size_t(i)] / normed;
        }
    }
    out.tensor(QStringLiteral("decoder.positional_embedding"), { state, kTextContext },
        noise.values(size_t(state) * kTextContext, faint));
    out.tensor(QStringLiteral("decoder.token_embedding.weight"), { state, kVocabulary }, embedding);
    out.tensor(QStringLiteral("decoder.ln.weight"), { state }, filled(size_t(state), 1.0f));
    out.tensor(QStringLiteral("decoder.ln.bias"), { state });
    for (int layer = 0; layer < layers; ++layer) {
        const QString prefix = QStringLiteral("decoder.blocks.%1.").arg(layer);
        if (layer + 1 < layers)
            block(out, noise, prefix, state, true, faint);
        else
            block(out, noise, prefix, state, true, faint, up, down);
    }
    if (out.failed())
        throw std::runtime_error("the model could not be written");
}

} // namespace

const std::vector<QByteArray>& englishTokens()
{
    static const std::vector<QByteArray> tokens = [] {
        QFile file(QStringLiteral(KESTROVE_SPEECH_VOCABULARY));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the English token list is missing: run scripts/setup");
        const QJsonObject list = QJsonDocument::fromJson(file.readAll()).object();
        const QHash<char32_t, char> toByte = printableToByte();
        std::vector<QByteArray> byId(kEndOfText);
        for (auto entry = list.begin(); entry != list.end(); ++entry) {
            const int id = entry.value().toInt(-1);
            if (id < 0 || id >= kEndOfText)
                continue; // end of text is the engine's to name
            QByteArray token;
            for (const char32_t character : entry.key().toUcs4())
                token.append(toByte.value(character));
            byId[size_t(id)] = token;
        }
        return byId;
    }();
    return tokens;
}

QByteArray tinyWhisperModel(const QStringList& words, double spokenSeconds)
{
    const WhisperShape shape { kState, kHeads, 1 };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeModel(&buffer, { shape, chainOf({ { words, 0.0, spokenSeconds } }, shape.state) });
    return bytes;
}

bool writeTinyWhisperModel(const QString& path, const QStringList& words, double spokenSeconds)
{
    QFile file(path);
    const QByteArray model = tinyWhisperModel(words, spokenSeconds);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(model) == model.size();
}

bool writeRandomWhisperModel(
    const QString& path, WhisperShape shape, const std::vector<SpokenSegment>& segments, unsigned seed)
{
    // Random weights near the size a trained model starts from in the encoder, ten times fainter
    // in the decoder so that its chain still leads.
    const Recipe recipe { shape, chainOf(segments, shape.state), 0.02f, 0.002f, seed };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    try {
        writeModel(&file, recipe);
    } catch (const std::runtime_error&) {
        return false;
    }
    return file.flush();
}

} // namespace kestrove::test
