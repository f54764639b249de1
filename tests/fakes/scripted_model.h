#pragma once

// A language model for tests: it answers from scripts keyed by which prompt is asked (a marker
// text found in the system text), or throws the interface's errors, and records every call.
// Calls come from the main thread, as the real model's do.

#include "intelligence/language_model.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kestrove::fakes {

struct ModelCall {
    QString system;
    QString user;
    bool expectsJSON = false;
};

// One scripted answer: a text, or an exception thrown from complete().
class ModelReply {
public:
    ModelReply(QString text) : text_(std::move(text)) { } // NOLINT: a text is the common reply
    ModelReply(const char* text) : text_(QString::fromUtf8(text)) { } // NOLINT
    template <class E> static ModelReply failure(E error)
    {
        ModelReply reply { QString() };
        reply.failure_ = std::make_exception_ptr(std::move(error));
        return reply;
    }
    static ModelReply unreachable(const QString& payload = QStringLiteral("connection refused"))
    {
        return failure(LanguageModelError::unreachable(payload));
    }
    // A question the engine took and never answered.
    static ModelReply timedOut(const QString& payload = QStringLiteral("The request timed out."))
    {
        return failure(LanguageModelError::unreachable(payload, LanguageModelError::Silence::unanswered));
    }
    static ModelReply badResponse(const QString& payload = QStringLiteral("HTTP 500"))
    {
        return failure(LanguageModelError::badResponse(payload));
    }

    // Gives the text or throws the scripted exception.
    QString take() const;

private:
    QString text_;
    std::exception_ptr failure_;
};

class ScriptedModel final : public LanguageModel {
public:
    using Handler = std::function<ModelReply(const ModelCall&)>;

    ScriptedModel();
    ~ScriptedModel() override;

    // Answers calls whose system text contains marker with these replies in order; the last one
    // repeats. An empty marker matches every call. When several scripts match, the one scripted
    // first answers. Scripting the same marker again replaces its script (and restarts it).
    void script(const QString& marker, std::vector<ModelReply> replies);
    void script(const QString& marker, ModelReply reply);
    // Answers the marker's calls by computing each reply from the call.
    void handle(const QString& marker, Handler handler);
    // What a call no script matches gets; by default it throws badResponse("unscripted prompt").
    void setFallback(ModelReply reply);

    // While held, calls are recorded at once but wait for release() before they answer.
    void hold();
    void release();
    // Calls recorded but not yet answered.
    int waiting() const;

    // Every call so far in order, or those whose system text contains marker.
    std::vector<ModelCall> calls() const;
    std::vector<ModelCall> calls(const QString& marker) const;
    int count(const QString& marker = {}) const;
    void clearCalls();

    QCoro::Task<QString> complete(QString system, QString user, bool expectsJSON) const override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kestrove::fakes
