#pragma once

#include "intelligence/language_model.h"

#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QObject;

namespace kestrove {

// The chat client of an Ollama-compatible engine: one non-streamed chat per question.
// A plain value; requests go through the main thread's network manager.
class OllamaLanguageModel final : public LanguageModel {
public:
    OllamaLanguageModel(QUrl host, QString model, int contextWindow, double timeout);

    QUrl host; // scheme, host and port, no path
    QString model;
    int contextWindow; // tokens, sent as "num_ctx"
    double timeout; // seconds of every chat request

    QCoro::Task<QString> complete(QString system, QString user, bool expectsJSON) const override;
    // Copies share it. Call it, as complete(), on the main thread.
    void stop() const override;

    // Nothing when the engine lists the model, else a user text saying what is missing.
    QCoro::Task<std::optional<QString>> availability() const;

    // The exact body of a chat request.
    QByteArray chatBody(const QString& system, const QString& user, bool expectsJSON) const;

    // The names in an "api/tags" answer, in order; none when the answer is not an object with a
    // "models" array of objects. Objects without a text "name" are passed over.
    static std::optional<QStringList> listedModels(const QJsonDocument& tags);

private:
    // Every chat under way is abandoned when this object goes; none is sent once it has gone.
    std::shared_ptr<std::unique_ptr<QObject>> chats_;
};

} // namespace kestrove
