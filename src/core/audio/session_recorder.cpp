#include "audio/session_recorder.h"

#include "audio/aac_writer.h"
#include "audio/microphone_input.h"
#include "support/error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

namespace kestrove {
namespace {

constexpr qint64 kBufferFrames = 4096;
constexpr int kBitRate = 64000;
constexpr int kTickMilliseconds = 250;

QString errorText(const std::exception& error)
{
    return describeError(error);
}

// The clip's length in frames, truncated toward zero; a length that does not fit is the nearest
// count that does.
qint64 frameLimit(double rate, double seconds)
{
    const double frames = rate * seconds;
    if (std::isnan(frames))
        return 0;
    if (frames >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (frames <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(frames);
}

} // namespace

// Shared by the input's thread, which hands it every captured buffer, and the main thread, which
// reads its level, clip state and failure and closes its files; every field below `lock` is
// touched only while it is held.
class SessionRecorder::AudioSink {
public:
    AudioSink(std::unique_ptr<AacWriter> stint, int captureChannels, std::unique_ptr<AacWriter> opening, qint64 limit)
        : captureChannels_(captureChannels), openingFrameLimit_(limit), file_(std::move(stint)),
          openingFile_(std::move(opening))
    {
    }

    // One captured buffer, on the input's thread.
    void receive(const float* samples, qint64 frames)
    {
        const float bufferLevel = level(samples, frames, captureChannels_);
        std::lock_guard guard(lock_);
        latestLevel_ = bufferLevel;
        if (frames > 0)
            received_ += frames;
        const float* mono = converted(samples, frames);
        if (!mono)
            return;
        if (openingFile_ && !openingFull_) {
            // A failed write to the clip is let go: the frames still count toward its limit.
            try {
                openingFile_->writeMono(mono, frames);
            } catch (const std::exception&) {
            }
            openingFramesWritten_ += frames;
            if (openingFramesWritten_ >= openingFrameLimit_)
                openingFull_ = true;
        }
        if (file_ && !stopped_) {
            try {
                file_->writeMono(mono, frames);
            } catch (const AudioFileError& error) {
                // Audio the encoder refuses is left out, but the stint goes on: only a file that
                // cannot be written ends it.
                if (!failure_)
                    failure_ = error.userText();
                if (error.kind() != AudioFileError::Kind::encodingFailed)
                    stopped_ = true;
            } catch (const std::exception& error) {
                failure_ = errorText(error);
                stopped_ = true;
            }
        }
    }

    // The level in dBFS of a buffer's first channel: -60 for silence and below, above 0 when
    // samples pass full scale.
    static float level(const float* samples, qint64 frames, int channels)
    {
        if (!samples || frames <= 0 || channels <= 0)
            return kQuietLevel;
        double sum = 0;
        for (qint64 i = 0; i < frames; ++i) {
            const double sample = samples[i * channels];
            sum += sample * sample;
        }
        const double meanSquare = sum / static_cast<double>(frames);
        if (!(meanSquare > 0))
            return kQuietLevel;
        const double dbfs = 20.0 * std::log10(std::sqrt(meanSquare));
        if (std::isnan(dbfs) || dbfs < kQuietLevel)
            return kQuietLevel;
        return static_cast<float>(dbfs);
    }

    float latestLevel()
    {
        std::lock_guard guard(lock_);
        return latestLevel_;
    }

    // Frames the input has handed over so far.
    qint64 received()
    {
        std::lock_guard guard(lock_);
        return received_;
    }

    std::optional<QString> failure()
    {
        std::lock_guard guard(lock_);
        return failure_;
    }

    // The opening clip once it is full, handed over for closing; the input no longer touches it.
    std::unique_ptr<AacWriter> takeFullOpeningClip()
    {
        std::lock_guard guard(lock_);
        if (!openingFull_)
            return nullptr;
        return std::move(openingFile_);
    }

    // Completes and closes both files (the input must have stopped). A stint file that cannot
    // be completed counts as a failed write.
    void release()
    {
        std::unique_ptr<AacWriter> stint;
        std::unique_ptr<AacWriter> opening;
        bool writable = false;
        {
            std::lock_guard guard(lock_);
            stint = std::move(file_);
            opening = std::move(openingFile_);
            writable = !stopped_;
            latestLevel_ = kQuietLevel;
        }
        if (opening) {
            try {
                opening->finish();
            } catch (const std::exception&) {
            }
        }
        // After a failed write the file keeps what reached it; the writer ends its muxer as it goes.
        if (stint && writable) {
            try {
                stint->finish();
            } catch (const std::exception& error) {
                std::lock_guard guard(lock_);
                failure_ = errorText(error);
                stopped_ = true;
            }
        }
    }

private:
    // The recording format is one channel of float samples at the capture rate, within full
    // scale: the encoder refuses a sample that is not a number or infinite, so an input that
    // hands one over would otherwise lose its buffer. Down-mixing keeps the first channel, the one
    // the level is taken from: on a desk microphone the other channels carry the same voices.
    // Nothing for an empty buffer.
    const float* converted(const float* samples, qint64 frames)
    {
        if (!samples || frames <= 0)
            return nullptr;
        mono_.resize(static_cast<size_t>(frames));
        for (qint64 i = 0; i < frames; ++i) {
            const float sample = samples[i * captureChannels_];
            mono_[static_cast<size_t>(i)] = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        }
        return mono_.data();
    }

    const int captureChannels_;
    const qint64 openingFrameLimit_;

    std::mutex lock_;
    std::unique_ptr<AacWriter> file_;
    float latestLevel_ = kQuietLevel;
    qint64 received_ = 0;
    std::optional<QString> failure_;
    bool stopped_ = false;
    std::unique_ptr<AacWriter> openingFile_;
    qint64 openingFramesWritten_ = 0;
    bool openingFull_ = false;
    std::vector<float> mono_;
};

SessionRecorder::RecorderError::RecorderError(Kind kind, QString reason)
    : Error(kind == Kind::noInput ? QStringLiteral("No microphone is available.")
                                  : QStringLiteral("Could not start recording: ") + reason),
      kind_(kind), reason_(std::move(reason))
{
}

SessionRecorder::SessionRecorder(
    QString directory, double openingSeconds, std::unique_ptr<AudioInput> input, Clock now, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), openingSeconds_(openingSeconds),
      input_(input ? std::move(input) : std::make_unique<MicrophoneInput>()), now_(std::move(now))
{
}

SessionRecorder::~SessionRecorder()
{
    // Quitting while recording still completes the stint.
    if (isRecording_) {
        input_->stop();
        sink_->release();
    }
}

QString SessionRecorder::start()
{
    if (isRecording_)
        throw RecorderError::cannotWrite(QStringLiteral("already recording"));

    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(directory_).toStdString()), folderError);
    if (folderError) {
        throw AudioFileError(
            AudioFileError::Kind::cannotWrite, directory_, QString::fromLocal8Bit(folderError.message()));
    }

    const CaptureFormat capture = input_->format();
    if (!(capture.sampleRate > 0) || capture.channelCount <= 0)
        throw RecorderError::noInput();
    // The files are written at the capture rate, which the encoder takes in whole hertz.
    const double rate = capture.sampleRate;
    if (rate != std::floor(rate) || rate > std::numeric_limits<int>::max())
        throw RecorderError::noInput();

    // Names have one-second resolution: a later stint of the same second gets "_2", "_3", … so
    // that it never replaces an earlier one.
    const QDateTime now = now_();
    const QString stamp = now.toUTC().toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
    const QDir folder(directory_);
    QString stem = stamp;
    for (int n = 2; QFileInfo::exists(folder.filePath(QStringLiteral("session-%1.m4a").arg(stem)))
         || QFileInfo::exists(folder.filePath(QStringLiteral("opening-%1.m4a").arg(stem)));
         ++n)
        stem = stamp + QLatin1Char('_') + QString::number(n);
    const QString stintPath = folder.filePath(QStringLiteral("session-%1.m4a").arg(stem));
    const QString openingPath = folder.filePath(QStringLiteral("opening-%1.m4a").arg(stem));

    const int wholeRate = static_cast<int>(rate);
    auto stint = std::make_unique<AacWriter>(stintPath, AacWriter::Settings { wholeRate, 1, kBitRate, true });
    std::unique_ptr<AacWriter> opening;
    try {
        opening = std::make_unique<AacWriter>(openingPath, AacWriter::Settings { wholeRate, 1, kBitRate });
    } catch (const std::exception&) {
        // The stint records without an opening clip.
    }
    const bool hasOpening = opening != nullptr;

    auto sink = std::make_shared<AudioSink>(
        std::move(stint), capture.channelCount, std::move(opening), frameLimit(rate, openingSeconds_));
    try {
        input_->start([sink](const float* samples, qint64 frames) { sink->receive(samples, frames); }, kBufferFrames);
    } catch (const AudioInputError& error) {
        input_->stop();
        sink->release();
        throw RecorderError::cannotWrite(error.userText());
    }
    sink_ = std::move(sink);
    pendingOpeningURL_ = hasOpening ? openingPath : QString();

    currentURL_ = stintPath;
    startedAt_ = now;
    heardFrames_ = 0;
    lastHeardAt_ = now;
    inputLost_ = false;
    setIsRecording(true);
    setElapsed(0);
    setProblem({});
    setOpeningClipURL({});

    ticker_ = std::make_unique<QTimer>();
    ticker_->setInterval(kTickMilliseconds);
    connect(ticker_.get(), &QTimer::timeout, this, &SessionRecorder::tick);
    ticker_->start();
    return stintPath;
}

std::optional<QString> SessionRecorder::stop()
{
    if (!isRecording_)
        return std::nullopt;
    // The stint's file is taken before any change is announced: an observer may start the next
    // stint from there.
    const QString stint = currentURL_;
    // No buffer arrives after this, so none is written into a closed file.
    input_->stop();
    ticker_.reset();
    sink_->release();
    // A write that failed since the last tick, or while closing, is not let go unseen.
    publishFailure();
    sink_.reset();
    setIsRecording(false);
    if (!isRecording_)
        setLevel(kQuietLevel);
    return stint;
}

void SessionRecorder::tick()
{
    if (!isRecording_ || !startedAt_ || !sink_)
        return;
    // Observers of each change may stop the stint, or stop it and start another; the rest of
    // this refresh then belongs to a stint that is over.
    const std::shared_ptr<AudioSink> sink = sink_;
    setElapsed(static_cast<double>(startedAt_->msecsTo(now_())) / 1000.0);
    if (sink_ != sink)
        return;
    setLevel(sink->latestLevel());
    if (sink_ != sink)
        return;
    if (openingClipURL_.isEmpty()) {
        if (std::unique_ptr<AacWriter> clip = sink->takeFullOpeningClip()) {
            try {
                clip->finish();
                setOpeningClipURL(pendingOpeningURL_);
            } catch (const std::exception&) {
                // An opening clip that cannot be completed is never handed out.
            }
            if (sink_ != sink)
                return;
        }
    }
    publishFailure();
    if (sink_ != sink)
        return;
    watchInput(*sink);
}

void SessionRecorder::watchInput(AudioSink& sink)
{
    const qint64 heard = sink.received();
    const QDateTime now = now_();
    if (heard != heardFrames_) {
        heardFrames_ = heard;
        lastHeardAt_ = now;
        return;
    }
    if (inputLost_ || lastHeardAt_.msecsTo(now) < kInputTimeoutMilliseconds)
        return;
    inputLost_ = true;
    Q_EMIT inputStopped();
}

void SessionRecorder::publishFailure()
{
    if (!problem_.isEmpty())
        return;
    if (const std::optional<QString> failure = sink_->failure()) {
        setProblem(*failure);
        std::fprintf(stderr, "[recorder] %s\n", failure->toLocal8Bit().constData());
    }
}

void SessionRecorder::setIsRecording(bool value)
{
    if (isRecording_ == value)
        return;
    isRecording_ = value;
    Q_EMIT isRecordingChanged(value);
}

void SessionRecorder::setElapsed(double value)
{
    if (elapsed_ == value)
        return;
    elapsed_ = value;
    Q_EMIT elapsedChanged(value);
}

void SessionRecorder::setLevel(float value)
{
    if (level_ == value)
        return;
    level_ = value;
    Q_EMIT levelChanged(value);
}

void SessionRecorder::setOpeningClipURL(const QString& value)
{
    if (openingClipURL_ == value)
        return;
    openingClipURL_ = value;
    Q_EMIT openingClipURLChanged(value);
}

void SessionRecorder::setProblem(const QString& value)
{
    if (problem_ == value)
        return;
    problem_ = value;
    Q_EMIT problemChanged(value);
}

} // namespace kestrove
