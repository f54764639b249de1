#pragma once

#include "audio/audio_input.h"
#include "support/error.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kestrove {

// Records the audio input into one file per start–stop cycle (a stint), "session-<stamp>.m4a",
// and beside it the first seconds of every stint, "opening-<stamp>.m4a"; both mono AAC at the
// input's rate. The stint file is written so that a crash keeps all of it but the last second.
// Main thread only; captured buffers reach a private sink on the input's thread.
class SessionRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString openingClipURL READ openingClipURL NOTIFY openingClipURLChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    class RecorderError : public Error {
    public:
        enum class Kind {
            cannotWrite, // payload: the reason
            noInput,
        };

        static RecorderError cannotWrite(QString reason) { return { Kind::cannotWrite, std::move(reason) }; }
        static RecorderError noInput() { return { Kind::noInput, {} }; }

        Kind kind() const { return kind_; }
        const QString& reason() const { return reason_; }

    private:
        RecorderError(Kind kind, QString reason);
        Kind kind_;
        QString reason_;
    };

    using Clock = std::function<QDateTime()>;

    // The level of silence and of no input, in dBFS.
    static constexpr float kQuietLevel = -60.0f;
    // How long a stint may go without a single buffer from the input before the input counts as
    // stopped (unplugged, or failed): a working input hands one over several times a second.
    static constexpr qint64 kInputTimeoutMilliseconds = 5000;

    // Creates no folder and no file. Without an input, the computer's default audio input.
    SessionRecorder(QString directory, double openingSeconds, std::unique_ptr<AudioInput> input = nullptr,
        Clock now = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);
    ~SessionRecorder() override;

    // Begins a stint and gives its file. Throws RecorderError, or AudioFileError when the folder
    // or the stint file cannot be made.
    QString start();
    // Ends the stint and gives its file; nothing, and no change, when not recording.
    std::optional<QString> stop();

    bool isRecording() const { return isRecording_; }
    double elapsed() const { return elapsed_; } // seconds of the current (or last) stint
    float level() const { return level_; } // dBFS of the latest captured buffer
    // The current stint's opening clip once it is complete and closed; empty until then.
    QString openingClipURL() const { return openingClipURL_; }
    // The first failed write to the current stint file; empty when none.
    QString problem() const { return problem_; }
    // The stint file of the current (or last) stint; empty before the first.
    QString currentURL() const { return currentURL_; }

    double openingSeconds() const { return openingSeconds_; }
    void setOpeningSeconds(double seconds) { openingSeconds_ = seconds; } // from the next start

    // The quarter-second refresh of elapsed time, level, opening clip and problem, and the watch on
    // the input. The recorder's own timer calls it while recording; elsewhere it does nothing.
    void tick();

Q_SIGNALS:
    void isRecordingChanged(bool isRecording);
    void elapsedChanged(double elapsed);
    void levelChanged(float level);
    void openingClipURLChanged(const QString& openingClipURL);
    void problemChanged(const QString& problem);
    // The input has handed over nothing for kInputTimeoutMilliseconds of the current stint; said
    // once a stint, last in a refresh. The stint goes on until it is stopped, keeping what it holds.
    void inputStopped();

private:
    class AudioSink;

    void setIsRecording(bool value);
    void setElapsed(double value);
    void setLevel(float value);
    void setOpeningClipURL(const QString& value);
    void setProblem(const QString& value);
    void publishFailure();
    // Says inputStopped() once the input has been silent past its time-out.
    void watchInput(AudioSink& sink);

    QString directory_;
    double openingSeconds_;
    std::unique_ptr<AudioInput> input_;
    Clock now_;

    bool isRecording_ = false;
    double elapsed_ = 0;
    float level_ = kQuietLevel;
    QString openingClipURL_;
    QString problem_;
    QString currentURL_;
    std::shared_ptr<AudioSink> sink_;
    std::optional<QDateTime> startedAt_;
    std::unique_ptr<QTimer> ticker_;
    QString pendingOpeningURL_;
    qint64 heardFrames_ = 0; // frames the input had handed over at the last refresh
    QDateTime lastHeardAt_; // when that count last grew (the stint's start before any)
    bool inputLost_ = false; // inputStopped() was said for this stint
};

} // namespace kestrove
