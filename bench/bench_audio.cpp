#include "bench_audio.h"

#include "audio/aac_writer.h"
#include "support/error.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace kestrove::bench {
namespace {

// A rep and a customer at the desk, in turns; the conversation starts again from the top when it
// runs out.
struct Line {
    bool rep;
    const char* text;
};

const std::vector<Line>& conversation()
{
    static const std::vector<Line> lines {
        { true, "Morning, thanks for coming in. Grab a seat. Can I get you a coffee or a water while we have a chat?" },
        { false, "A water would be great, thanks. We have been looking online for a couple of weeks now." },
        { true, "No worries. So what has you looking at the moment? Is the current car getting a bit tired?" },
        { false, "Yeah, we have an old Corolla with about two hundred thousand on it, and with the second baby on the way it is just too small." },
        { true, "Congratulations. So you are after something with a bit more room. Were you thinking an SUV, or a people mover?" },
        { false, "Probably an SUV. My partner likes the look of the RAV4, but I have heard good things about the Kluger as well." },
        { true, "Both good choices. The Kluger gives you the third row, which is handy once the kids have friends over. The RAV4 is a bit easier on fuel." },
        { false, "Fuel matters to us. I drive about an hour each way to work, so we go through a fair bit every week." },
        { true, "Right, in that case the RAV4 hybrid is worth a look. We have a twenty twenty two GXL on the lot with about thirty thousand kilometres." },
        { false, "What sort of money are we talking for that one?" },
        { true, "That one is sitting at forty one thousand nine hundred and ninety drive away, and that includes the remaining factory warranty." },
        { false, "Hmm, that is a bit more than we wanted to spend. We were hoping to stay around thirty five." },
        { true, "Understood. Are you trading in the Corolla? That will bring the changeover price down a fair bit." },
        { false, "We were going to, yes. It is a twenty fourteen, the service books are all there, but it has a dent in the back door." },
        { true, "That is fine. I will get our used car manager to do a valuation while you take the RAV4 for a drive. Would you be looking at finance?" },
        { false, "Maybe. We have some savings for a deposit, but I would like to know what the repayments would look like." },
        { true, "Sure. With ten thousand down over five years you would be looking at roughly a hundred and twenty a week, depending on the rate you get approved for." },
        { false, "That sounds manageable. Does it come with tinted windows? The back seat gets really hot in summer." },
        { true, "It does not at the moment, but we can add window tint and paint protection as part of the deal. A lot of families go for the tint." },
        { false, "And what about a tow bar? We have a small box trailer we use for trips to the tip." },
        { true, "A tow bar is no problem either. Let me write that down. Tint, tow bar, and we will look at the paint protection." },
        { false, "Okay. Can we take it for a drive today? My partner is parking the car and should be here in a minute." },
        { true, "Absolutely. I will grab the keys and a trade plate. While we wait, can I get your licence to photocopy for the test drive?" },
        { false, "Here you go. Oh, one more thing, does it have Apple CarPlay? The old car only has a CD player." },
        { true, "It has wireless CarPlay and Android Auto, plus the reversing camera and the blind spot monitor, which you will appreciate on the highway." },
        { false, "That would make the drive to work a lot nicer. Is the service plan included or is that extra?" },
        { true, "Toyota has capped price servicing, so you know what each service costs up front. It is about two hundred and fifty a visit for the first five years." },
        { false, "Good to know. I think we would also want to compare it with the Kluger before we decide anything." },
        { true, "Of course. We have a twenty twenty one Kluger Grande out the back, so you can drive both today and see which one suits the family better." },
        { false, "Perfect. Let us start with the RAV4 and go from there." },
    };
    return lines;
}

constexpr double kQuietFloor = 1e-3; // where espeak-ng's own lead-in and tail end

// One line spoken by espeak-ng, at its own rate (22 050 Hz), lead-in and tail cut off.
std::vector<float> spoken(const Line& line, int* rate)
{
    QProcess espeak;
    // A man's voice for the rep and a woman's for the customer, at a conversational 155 words a
    // minute.
    espeak.start(QStringLiteral("espeak-ng"),
        { "-v", line.rep ? "en-gb" : "en-gb+f3", "-s", "155", "--stdout", QString::fromUtf8(line.text) });
    if (!espeak.waitForFinished(60000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0)
        throw Error(QStringLiteral("espeak-ng could not be run: install it (bench/run does)."));
    const QByteArray wave = espeak.readAllStandardOutput();
    // A streamed WAV file: the sizes in its header are not filled in, so the samples run from the
    // data chunk to the end.
    const qsizetype data = wave.indexOf("data");
    if (wave.size() < 44 || !wave.startsWith("RIFF") || data < 0)
        throw Error(QStringLiteral("espeak-ng gave no sound."));
    std::memcpy(rate, wave.constData() + 24, 4);
    std::vector<float> samples;
    for (qsizetype at = data + 8; at + 1 < wave.size(); at += 2) {
        qint16 value = 0;
        std::memcpy(&value, wave.constData() + at, 2);
        samples.push_back(float(value) / 32768.0f);
    }
    const auto loud = [](float sample) { return std::abs(sample) > kQuietFloor; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    return first < last ? std::vector<float>(first, last) : std::vector<float> {};
}

// Every line at `rate`, spoken once per process.
const std::vector<float>& utterance(size_t index, int rate)
{
    static QHash<quint64, std::vector<float>> made;
    const quint64 key = (quint64(rate) << 32) | index;
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    int own = 22050;
    const Line& line = conversation()[index];
    const std::vector<float> source = spoken(line, &own);
    // The rep sits at the microphone, the customer across the desk (espeak-ng speaks near full
    // scale: about -27 and -31 dBFS of power after this).
    const float gain = line.rep ? 0.35f : 0.22f;
    // Linear interpolation is plenty for a benchmark's speech.
    const double step = double(own) / rate;
    std::vector<float> samples(size_t(double(source.size()) / step));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double at = double(i) * step;
        const auto below = size_t(at);
        const double part = at - double(below);
        const float next = below + 1 < source.size() ? source[below + 1] : source[below];
        samples[i] = gain * float((1 - part) * source[below] + part * next);
    }
    return *made.insert(key, std::move(samples));
}

// The pause before the next turn: mostly under a second, sometimes a few seconds of thought or
// paperwork.
double pause(std::mt19937& random)
{
    const double kind = std::uniform_real_distribution<double>(0, 1)(random);
    if (kind < 0.75)
        return std::uniform_real_distribution<double>(0.3, 1.0)(random);
    if (kind < 0.95)
        return std::uniform_real_distribution<double>(1.0, 2.5)(random);
    return std::uniform_real_distribution<double>(2.5, 5.0)(random);
}

} // namespace

VisitAudio writeVisit(const QString& path, int rate, const std::vector<Stretch>& stretches)
{
    AacWriter writer(path, { rate, 1, 64000 });
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    VisitAudio written;
    std::vector<float> block;
    // Writes the sound (or quiet, when empty) of `frames` samples over the room's faint hiss.
    const auto write = [&](const std::vector<float>* sound, qint64 frames) {
        block.resize(size_t(frames));
        for (qint64 i = 0; i < frames; ++i)
            block[size_t(i)] = (sound ? (*sound)[size_t(i)] : 0.0f) + 0.0005f * noise(random);
        writer.writeMono(block.data(), frames);
    };

    size_t next = 0;
    for (const Stretch& stretch : stretches) {
        const auto frames = qint64(stretch.seconds * rate);
        qint64 done = 0;
        while (stretch.talk) {
            const std::vector<float>& line = utterance(next, rate);
            if (done + qint64(line.size()) > frames)
                break;
            write(&line, qint64(line.size()));
            done += qint64(line.size());
            written.speech += double(line.size()) / rate;
            next = (next + 1) % conversation().size();
            const auto gap = std::min(qint64(pause(random) * rate), frames - done);
            write(nullptr, gap);
            done += gap;
        }
        write(nullptr, frames - done);
        written.length += double(frames) / rate;
    }
    writer.finish();
    return written;
}

std::vector<Stretch> fifteenMinuteVisit()
{
    return { { 900, true } };
}

std::vector<Stretch> fortyFiveMinuteVisit()
{
    return { { 1200, true }, { 900, false }, { 600, true } };
}

bool writeWave(const QString& path, const std::vector<float>& samples, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto bytes = static_cast<quint32>(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (const float sample : samples)
        out << qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    return out.status() == QDataStream::Ok && file.flush();
}

} // namespace kestrove::bench
