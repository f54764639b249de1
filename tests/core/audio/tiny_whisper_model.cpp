#include "tiny_whisper_model.h"

#include <QDataStream>
#include <QFloat16>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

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

class Writer {
public:
    Writer() : stream_(&bytes_, QIODevice::WriteOnly) { stream_.setByteOrder(QDataStream::LittleEndian); }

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
        size_t count = 1;
        for (const int dimension : shape)
            count *= size_t(dimension);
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

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QDataStream stream_;
};

std::vector<float> filled(size_t count, float value)
{
    return std::vector<float>(count, value);
}

// Attention, cross-attention and feed-forward of one block, all zero except the layer norms:
// every position then keeps its input unchanged.
void quietBlock(Writer& out, const QString& prefix, bool cross)
{
    const QStringList norms = cross ? QStringList { "attn_ln", "mlp_ln", "cross_attn_ln" } : QStringList { "attn_ln", "mlp_ln" };
    for (const QString& norm : norms) {
        out.tensor(prefix + norm + ".weight", { kState }, filled(kState, 1.0f));
        out.tensor(prefix + norm + ".bias", { kState });
    }
    const QStringList attentions = cross ? QStringList { "attn", "cross_attn" } : QStringList { "attn" };
    for (const QString& attention : attentions) {
        out.tensor(prefix + attention + ".query.weight", { kState, kState });
        out.tensor(prefix + attention + ".query.bias", { kState });
        out.tensor(prefix + attention + ".key.weight", { kState, kState });
        out.tensor(prefix + attention + ".value.weight", { kState, kState });
        out.tensor(prefix + attention + ".value.bias", { kState });
        out.tensor(prefix + attention + ".out.weight", { kState, kState });
        out.tensor(prefix + attention + ".out.bias", { kState });
    }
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
    // The decoder's chain of tokens: start of transcript, the first timestamp, the words, the
    // closing timestamp, end of text. Each token of it gets its own direction in the model's
    // space, and the feed-forward layer of the one decoder block turns each token's direction into
    // that of the token after it, so decoding walks the chain whatever the audio says.
    std::vector<int> chain { kStartOfTranscript, kFirstTimestamp };
    const std::vector<QByteArray>& tokens = englishTokens();
    for (const QString& word : words) {
        const auto found = std::find(tokens.begin(), tokens.end(), word.toUtf8());
        if (found == tokens.end())
            throw std::invalid_argument("not one token: " + word.toStdString());
        chain.push_back(int(found - tokens.begin()));
    }
    chain.push_back(kFirstTimestamp + int(std::lround(spokenSeconds / 0.02)));
    chain.push_back(kEndOfText);
    if (int(chain.size()) * 2 > kState || int(chain.size()) > 4 * kState)
        throw std::invalid_argument("too many words for the tiny model");

    // Direction j: +1 and -1 in a pair of its own, so directions are orthogonal and of mean zero
    // (layer norm keeps them as they are).
    const auto direction = [](int j) {
        std::vector<float> v(kState, 0.0f);
        v[size_t(2 * j)] = float(M_SQRT1_2);
        v[size_t(2 * j + 1)] = -float(M_SQRT1_2);
        return v;
    };
    constexpr float kEmbedding = 4.0f; // how far a token's own logit stands above the rest
    constexpr float kStep = 100.0f; // how strongly a token points at the next one
    const float normed = std::sqrt(float(kState)); // a unit direction after layer norm

    Writer out;
    out.integer(0x67676d6c); // "ggml"
    for (const int value : { kVocabulary, kAudioContext, kState, kHeads, 1, kTextContext, kState, kHeads, 1, kMels, 1 })
        out.integer(value);
    out.integer(kMels); // mel filters: unused by these weights
    out.integer(201);
    out.numbers(filled(size_t(kMels) * 201, 0.0f));
    out.integer(std::int32_t(tokens.size()));
    for (const QByteArray& token : tokens) {
        out.integer(std::int32_t(token.size()));
        out.raw(token);
    }

    // The encoder: silent, so the decoder hears nothing and follows its chain.
    out.tensor(QStringLiteral("encoder.positional_embedding"), { kState, kAudioContext });
    out.tensor(QStringLiteral("encoder.conv1.weight"), { 3, kMels, kState });
    out.tensor(QStringLiteral("encoder.conv1.bias"), { 1, kState });
    out.tensor(QStringLiteral("encoder.conv2.weight"), { 3, kState, kState });
    out.tensor(QStringLiteral("encoder.conv2.bias"), { 1, kState });
    out.tensor(QStringLiteral("encoder.ln_post.weight"), { kState }, filled(kState, 1.0f));
    out.tensor(QStringLiteral("encoder.ln_post.bias"), { kState });
    quietBlock(out, QStringLiteral("encoder.blocks.0."), false);
    out.tensor(QStringLiteral("encoder.blocks.0.mlp.0.weight"), { kState, 4 * kState });
    out.tensor(QStringLiteral("encoder.blocks.0.mlp.0.bias"), { 4 * kState });
    out.tensor(QStringLiteral("encoder.blocks.0.mlp.2.weight"), { 4 * kState, kState });
    out.tensor(QStringLiteral("encoder.blocks.0.mlp.2.bias"), { kState });

    // The decoder.
    std::vector<float> embedding(size_t(kState) * kVocabulary, 0.0f);
    std::vector<float> up(size_t(4 * kState) * kState, 0.0f); // hidden unit j fires on token j
    std::vector<float> down(size_t(kState) * 4 * kState, 0.0f); // and writes token j+1's direction
    for (size_t j = 0; j < chain.size(); ++j) {
        const std::vector<float> own = direction(int(j));
        for (int i = 0; i < kState; ++i) {
            embedding[size_t(chain[j]) * kState + size_t(i)] = kEmbedding * own[size_t(i)];
            up[j * kState + size_t(i)] = own[size_t(i)];
        }
        if (j + 1 < chain.size()) {
            const std::vector<float> next = direction(int(j + 1));
            for (int i = 0; i < kState; ++i)
                down[size_t(i) * 4 * kState + j] = kStep * next[size_t(i)] / normed;
        }
    }
    out.tensor(QStringLiteral("decoder.positional_embedding"), { kState, kTextContext });
    out.tensor(QStringLiteral("decoder.token_embedding.weight"), { kState, kVocabulary }, embedding);
    out.tensor(QStringLiteral("decoder.ln.weight"), { kState }, filled(kState, 1.0f));
    out.tensor(QStringLiteral("decoder.ln.bias"), { kState });
    quietBlock(out, QStringLiteral("decoder.blocks.0."), true);
    out.tensor(QStringLiteral("decoder.blocks.0.mlp.0.weight"), { kState, 4 * kState }, up);
    out.tensor(QStringLiteral("decoder.blocks.0.mlp.0.bias"), { 4 * kState });
    out.tensor(QStringLiteral("decoder.blocks.0.mlp.2.weight"), { 4 * kState, kState }, down);
    out.tensor(QStringLiteral("decoder.blocks.0.mlp.2.bias"), { kState });
    return out.bytes();
}

bool writeTinyWhisperModel(const QString& path, const QStringList& words, double spokenSeconds)
{
    QFile file(path);
    const QByteArray model = tinyWhisperModel(words, spokenSeconds);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(model) == model.size();
}

} // namespace kestrove::test
