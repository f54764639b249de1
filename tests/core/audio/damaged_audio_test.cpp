#include "audio/aac_writer.h"
#include "audio/audio_decoder.h"
#include "audio/loudness_profile.h"
#include "audio/recording_joiner.h"
#include "synthetic_input.h"
#include "test_support.h"

#include "../notes/notes_test_support.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace kestrove;
using namespace kestrove::test;

namespace {

constexpr int kRate = 48000;
constexpr qint64 kPacket = 1024; // frames of one AAC packet

QString saved(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dataRoot()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Three seconds of tone as the recorder writes a stint: in half-second fragments (or else as one
// file with its length at the end).
QString writeStint(const QString& name, bool fragmented = true)
{
    const QString path = QDir(dataRoot()).filePath(name);
    AacWriter writer(path, { kRate, 1, 64000, fragmented });
    const std::vector<float> samples = sineBuffer(3 * kRate, kRate, 0.25);
    for (size_t done = 0; done < samples.size(); done += 4096)
        writer.writeMono(samples.data() + done, static_cast<qint64>(std::min<size_t>(4096, samples.size() - done)));
    writer.finish();
    return path;
}

// One box of an MPEG-4 file: where it starts, its whole size and its type.
struct Box {
    qsizetype at;
    qsizetype size;
    QByteArray type;
};

// The boxes lying one after another from `from` to `to` (a box's children start 8 bytes in).
std::vector<Box> boxes(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    std::vector<Box> found;
    for (qsizetype at = from; at + 8 <= to;) {
        const auto size = static_cast<qsizetype>(qFromBigEndian<quint32>(bytes.constData() + at));
        if (size < 8 || at + size > to)
            break;
        found.push_back({ at, size, bytes.mid(at + 4, 4) });
        at += size;
    }
    return found;
}

std::vector<Box> boxes(const QByteArray& bytes, const Box& parent)
{
    return boxes(bytes, parent.at + 8, parent.at + parent.size);
}

std::vector<Box> ofType(const std::vector<Box>& all, const char* type)
{
    std::vector<Box> found;
    for (const Box& box : all) {
        if (box.type == type)
            found.push_back(box);
    }
    return found;
}

// Lines of the diagnostic log that name the skipping of audio in `name`.
qsizetype skippedLines(const QStringList& log, const QString& name)
{
    return log.filter(QStringLiteral("skipped undecodable audio in ") + name).size();
}

struct Flip {
    int fragment; // which fragment's audio
    int offset;   // byte of its first packet
    char mask;
};

class FlippedByte : public ::testing::TestWithParam<Flip> { };

TEST_P(FlippedByte, LosesOnlyItsOwnPacket)
{
    const Flip flip = GetParam();
    const QString whole = writeStint("whole.m4a");
    const qint64 frames = decodedFrames(whole);
    QByteArray bytes = readFile(whole);
    const std::vector<Box> audio = ofType(boxes(bytes, 0, bytes.size()), "mdat");
    ASSERT_GE(audio.size(), 5u);
    // Each fragment's audio starts with a packet.
    bytes[audio[static_cast<size_t>(flip.fragment)].at + 8 + flip.offset] ^= flip.mask;
    const QString damaged = saved("session-flipped.m4a", bytes);

    // Processing's first step reads it.
    EXPECT_EQ(AudioAnalyzer::loudnessProfile(damaged, 0.02).dbfs.size(), static_cast<size_t>((frames - kPacket + 959) / 960));
    CapturedLog log;
    EXPECT_EQ(decodedFrames(damaged), frames - kPacket);
    EXPECT_EQ(skippedLines(log.lines(), "session-flipped.m4a"), 1);
}

INSTANTIATE_TEST_SUITE_P(Bytes, FlippedByte,
    ::testing::Values(Flip { 2, 0, '\xff' }, Flip { 2, 4, '\x20' }, Flip { 4, 7, '\x01' }, Flip { 1, 12, '\xff' }),
    [](const auto& info) {
        return "fragment" + std::to_string(info.param.fragment) + "_byte" + std::to_string(info.param.offset);
    });

TEST(DamagedStint, AKilledStintWhoseLastBytesAreZerosLosesOnlyThePacketsTheyCover)
{
    const QString whole = writeStint("whole.m4a");
    const qint64 frames = decodedFrames(whole);
    QByteArray bytes = readFile(whole);
    // Killed, the file has no index at its end; the disk filled what was not written with zeros.
    const std::vector<Box> index = ofType(boxes(bytes, 0, bytes.size()), "mfra");
    ASSERT_EQ(index.size(), 1u);
    bytes.truncate(index.front().at);
    std::memset(bytes.data() + bytes.size() - 100, 0, 100);
    const QString killed = saved("session-killed.m4a", bytes);

    CapturedLog log;
    const qint64 read = decodedFrames(killed);
    EXPECT_GE(read, frames - 2 * kPacket);
    EXPECT_LT(read, frames);
    EXPECT_GE(skippedLines(log.lines(), "session-killed.m4a"), 1);
}

// The stint with all its audio bytes zero.
QString zeroedStint(const QString& name, bool fragmented)
{
    QByteArray bytes = readFile(writeStint(QStringLiteral("whole-") + name, fragmented));
    for (const Box& audio : ofType(boxes(bytes, 0, bytes.size()), "mdat"))
        std::memset(bytes.data() + audio.at + 8, 0, static_cast<size_t>(audio.size - 8));
    return saved(name, bytes);
}

class NothingDecodes : public ::testing::TestWithParam<bool> { };

TEST_P(NothingDecodes, TheFileIsUnreadableAndLeftOutOfAJoin)
{
    const QString zeros = zeroedStint("session-zeros.m4a", GetParam());
    try {
        decodedFrames(zeros);
        FAIL() << "a file without one readable packet read";
    } catch (const AudioFileError& error) {
        EXPECT_EQ(error.kind(), AudioFileError::Kind::readFailed);
        EXPECT_TRUE(error.userText().startsWith("Could not read session-zeros.m4a")) << error.userText().toStdString();
    }

    const QString whole = writeStint("session-whole.m4a");
    const QString visit = QDir(dataRoot()).filePath("visit.m4a");
    QStringList log;
    {
        CapturedLog captured;
        EXPECT_EQ(RecordingJoiner::joinNow({ zeros, whole, zeros }, visit), visit);
        log = captured.lines();
    }
    EXPECT_NEAR(static_cast<double>(decodedFrames(visit)), static_cast<double>(decodedFrames(whole)), 2 * kPacket);
    EXPECT_EQ(log.filter("join: left out").size(), 2) << log.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, NothingDecodes, ::testing::Bool(),
    [](const auto& info) { return info.param ? "fragmented" : "in_one_piece"; });

// A length stated by a damaged header is never what buffers are sized by.
TEST(DamagedHeader, ALengthTheBytesCannotHoldIsCountedInstead)
{
    const QString whole = writeStint("whole.m4a");
    const qint64 frames = decodedFrames(whole);
    QByteArray bytes = readFile(whole);
    // One byte of the last fragment's start time: its audio now seems to end 70 million
    // seconds in.
    const Box lastFragment = ofType(boxes(bytes, 0, bytes.size()), "moof").back();
    const std::vector<Box> track = ofType(boxes(bytes, lastFragment), "traf");
    ASSERT_EQ(track.size(), 1u);
    const std::vector<Box> startTime = ofType(boxes(bytes, track.front()), "tfdt");
    ASSERT_EQ(startTime.size(), 1u);
    ASSERT_EQ(bytes[startTime.front().at + 8], 1); // a 64-bit time
    bytes[startTime.front().at + 14] ^= 0x40;
    const QString damaged = saved("session-damaged.m4a", bytes);

    EXPECT_EQ(AudioDecoder(damaged).length(), frames);
    EXPECT_EQ(AudioAnalyzer::loudnessProfile(damaged, 0.02).dbfs.size(),
        AudioAnalyzer::loudnessProfile(whole, 0.02).dbfs.size());
    EXPECT_EQ(decodeMono(damaged, 16000).size(), decodeMono(whole, 16000).size());
}

// A 16-bit mono WAV file of 64 samples that states a rate of 1.85 GHz: 172 bytes.
QByteArray wavAtAnAbsurdRate()
{
    QByteArray wav;
    const auto le32 = [&](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    const auto le16 = [&](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    const quint32 rate = 1850000000u;
    wav += "RIFF";
    le32(36 + 128);
    wav += "WAVEfmt ";
    le32(16);
    le16(1); // integer samples
    le16(1);
    le32(rate);
    le32(rate * 2u);
    le16(2);
    le16(16);
    wav += "data";
    le32(128);
    for (int i = 0; i < 64; ++i)
        le16(static_cast<quint16>(i * 300));
    return wav;
}

TEST(DamagedHeader, AnAbsurdSampleRateReadsInBoundedBlocks)
{
    const QByteArray wav = wavAtAnAbsurdRate();
    ASSERT_EQ(wav.size(), 172);
    const QString path = saved("absurd.wav", wav);
    AudioDecoder decoder(path);
    EXPECT_EQ(decoder.sampleRate(), 1850000000);
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(path, 0.02);
    EXPECT_EQ(profile.dbfs.size(), 1u);
    // 64 samples at that rate are far less than one sample at 16 kHz.
    EXPECT_LE(decodeMono(path, 16000).size(), 1u);
}

// EBML, the coding of Matroska: an element is its id, its size as a variable-length number and
// its content.
QByteArray element(quint32 id, const QByteArray& content)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.isEmpty() || ((id >> shift) & 0xff))
            out.append(static_cast<char>((id >> shift) & 0xff));
    }
    out.append(static_cast<char>(0x80 | content.size())); // every size here is under 127
    return out + content;
}

QByteArray number(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

// A Matroska file of 32 samples of 16-bit PCM at 8 kHz in one block, timed `clusterTime` ticks
// of 4 s from the start (a time past 2^63 reads as far below zero).
QByteArray matroska(quint64 clusterTime)
{
    const QByteArray header = element(0x1A45DFA3,
        element(0x4286, number(1, 1)) + element(0x42F7, number(1, 1)) + element(0x42F2, number(4, 1))
            + element(0x42F3, number(8, 1)) + element(0x4282, "matroska") + element(0x4287, number(4, 1))
            + element(0x4285, number(2, 1)));
    const QByteArray info = element(0x1549A966, element(0x2AD7B1, number(4000000000u, 4)));
    double rate = 8000;
    quint64 rateBits = 0;
    std::memcpy(&rateBits, &rate, sizeof rate);
    const QByteArray audio
        = element(0xE1, element(0xB5, number(rateBits, 8)) + element(0x9F, number(1, 1)) + element(0x6264, number(16, 1)));
    const QByteArray tracks = element(0x1654AE6B,
        element(0xAE,
            element(0xD7, number(1, 1)) + element(0x73C5, number(1, 1)) + element(0x83, number(2, 1))
                + element(0x86, "A_PCM/INT/LIT") + audio));
    QByteArray samples;
    for (int i = 0; i < 32; ++i)
        samples += QByteArray("\x00\x20", 2);
    // Track 1, at the cluster's own time, a key frame.
    const QByteArray block = element(0xA3, QByteArray("\x81\x00\x00\x80", 4) + samples);
    const QByteArray cluster = element(0x1F43B675, element(0xE7, number(clusterTime, 8)) + block);
    return header + element(0x18538067, info + tracks + cluster);
}

TEST(DamagedHeader, AFrameTimeFarBelowZeroIsUnreadableNotAnOverflow)
{
    // The same file timed at 0 reads.
    EXPECT_EQ(decodedFrames(saved("on-time.mka", matroska(0))), 32);

    const QByteArray early = matroska(0xff00000000000000u);
    EXPECT_LT(early.size(), 256);
    const QString path = saved("early.mka", early);
    for (const auto& read : std::vector<std::function<void()>> { [&] { decodedFrames(path); },
             [&] { AudioAnalyzer::loudnessProfile(path, 0.02); }, [&] { decodeMono(path, 16000); } }) {
        try {
            read();
            FAIL() << "a frame timed far before the start read";
        } catch (const AudioFileError& error) {
            EXPECT_EQ(error.kind(), AudioFileError::Kind::readFailed);
        }
    }
}

} // namespace
