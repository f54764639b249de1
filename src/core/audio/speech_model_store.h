#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace kestrove::SpeechModelStore {

// Where speech models come from and where they are kept.
struct Source {
    QUrl base; // the model repository; a model is "ggml-<name>.bin" below it
    QString folder; // where models are kept
    QByteArray sha1; // the model's SHA-1 in hex; empty: the published one for the model's name

    // The model repository of ServiceAddresses::current() and <data root>/Models.
    static Source defaults();
};

// "ggml-<name>.bin".
QString fileName(const QString& modelName);

// The SHA-1 (hex) that the model repository publishes for a model; empty when it lists none.
QByteArray publishedSha1(const QString& modelName);

// The path of the model file in the source's folder, downloaded first when it is missing. The
// download is checked against the SHA-1 before it takes the model's name, so a model file that is
// there is always whole; a failed or damaged download leaves nothing behind and throws. Downloads
// of one file never overlap: a second caller waits for the first and then uses its file. Runs on
// the main thread; progress is the fraction downloaded.
QCoro::Task<QString> ensure(QString modelName, Source source, std::function<void(double)> progress = {});

} // namespace kestrove::SpeechModelStore
