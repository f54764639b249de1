#include "audio/microphone_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrove {
namespace {

// Takes what the audio source writes, cuts it into buffers of whole frames and hands them on as
// float samples. Lives on the capture thread.
class Collector : public QIODevice {
public:
    Collector(const QAudioFormat& format, AudioInput::Receiver receiver, qint64 bufferFrames)
        : format_(format), receiver_(std::move(receiver)), bufferFrames_(std::max<qint64>(bufferFrames, 1))
    {
    }

    // Hands on what is left, short of a whole buffer.
    void flushRest() { deliver(true); }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        pending_.append(data, size);
        deliver(false);
        return size;
    }

private:
    void deliver(bool all)
    {
        const qint64 frameBytes = format_.bytesPerFrame();
        if (frameBytes <= 0)
            return;
        qint64 offset = 0;
        for (;;) {
            const qint64 available = (pending_.size() - offset) / frameBytes;
            if (available == 0 || (!all && available < bufferFrames_))
                break;
            const qint64 frames = std::min(available, bufferFrames_);
            hand(pending_.constData() + offset, frames);
            offset += frames * frameBytes;
        }
        pending_.remove(0, offset);
    }

    void hand(const char* data, qint64 frames)
    {
        const qint64 count = frames * format_.channelCount();
        samples_.resize(static_cast<size_t>(count));
        if (format_.sampleFormat() == QAudioFormat::Float) {
            std::memcpy(samples_.data(), data, static_cast<size_t>(count) * sizeof(float));
        } else {
            const int sampleBytes = format_.bytesPerSample();
            for (qint64 i = 0; i < count; ++i)
                samples_[static_cast<size_t>(i)] = format_.normalizedSampleValue(data + i * sampleBytes);
        }
        receiver_(samples_.data(), frames);
    }

    QAudioFormat format_;
    AudioInput::Receiver receiver_;
    qint64 bufferFrames_;
    QByteArray pending_;
    std::vector<float> samples_;
};

QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the audio input could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the audio input could not be read");
    case QAudio::FatalError:
        return QStringLiteral("the audio input is not available");
    default:
        return QStringLiteral("the audio input did not start");
    }
}

} // namespace

struct MicrophoneInput::Impl {
    QByteArray deviceId;
    QThread thread;
    QObject* context = nullptr; // lives on the capture thread
    // The device and format that format() chose, which start() then uses.
    QAudioDevice device;
    QAudioFormat format;
    // On the capture thread while capturing.
    QAudioSource* source = nullptr;
    Collector* collector = nullptr;

    void choose()
    {
        device = QAudioDevice();
        if (deviceId.isEmpty()) {
            device = QMediaDevices::defaultAudioInput();
        } else {
            for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
                if (input.id() == deviceId)
                    device = input;
            }
        }
        format = QAudioFormat();
        if (device.isNull())
            return;
        // Float samples at the device's own rate and channel count; integer samples, converted
        // here, only when the device cannot give float.
        const QAudioFormat preferred = device.preferredFormat();
        QAudioFormat wanted = preferred;
        wanted.setSampleFormat(QAudioFormat::Float);
        format = device.isFormatSupported(wanted) ? wanted : preferred;
    }
};

MicrophoneInput::MicrophoneInput(QByteArray deviceId) : impl_(std::make_unique<Impl>())
{
    impl_->deviceId = std::move(deviceId);
    impl_->thread.setObjectName(QStringLiteral("microphone"));
    impl_->context = new QObject;
    impl_->context->moveToThread(&impl_->thread);
    impl_->thread.start();
}

MicrophoneInput::~MicrophoneInput()
{
    stop();
    // The thread deletes its context as it finishes.
    impl_->context->deleteLater();
    impl_->thread.quit();
    impl_->thread.wait();
}

CaptureFormat MicrophoneInput::format()
{
    impl_->choose();
    if (!impl_->format.isValid())
        return {};
    return { static_cast<double>(impl_->format.sampleRate()), impl_->format.channelCount() };
}

void MicrophoneInput::start(Receiver receiver, qint64 bufferFrames)
{
    Impl& d = *impl_;
    if (d.source)
        throw AudioInputError(QStringLiteral("the audio input is already in use"));
    if (!d.format.isValid())
        d.choose();
    if (d.device.isNull() || !d.format.isValid())
        throw AudioInputError(QStringLiteral("no audio input is available"));
    QString failure;
    QMetaObject::invokeMethod(
        d.context,
        [&] {
            auto source = std::make_unique<QAudioSource>(d.device, d.format);
            auto collector = std::make_unique<Collector>(d.format, std::move(receiver), bufferFrames);
            collector->open(QIODevice::WriteOnly);
            source->start(collector.get());
            if (source->error() != QAudio::NoError || source->state() == QAudio::StoppedState) {
                failure = describe(source->error());
                source->stop();
                return;
            }
            d.source = source.release();
            d.collector = collector.release();
        },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty())
        throw AudioInputError(failure);
}

void MicrophoneInput::stop()
{
    Impl& d = *impl_;
    if (!d.source)
        return;
    QMetaObject::invokeMethod(
        d.context,
        [&] {
            d.source->stop();
            d.collector->flushRest();
            delete d.source;
            delete d.collector;
            d.source = nullptr;
            d.collector = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // The next start asks for the device again: the default input may have changed.
    d.format = QAudioFormat();
}

} // namespace kestrove
