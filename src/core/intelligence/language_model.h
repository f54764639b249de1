#pragma once

#include "support/error.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace kestrove {

// Why a question to a language model got no usable answer; carries its own user text.
class LanguageModelError : public Error {
public:
    enum class Kind {
        unreachable, // no answer came from the model's server at all
        badResponse, // the server answered with anything but success
        unparseable, // no JSON object in the answer, or one that does not fit the record type
    };

    // Why an unreachable model gave no answer: nothing took the connection (no engine listening:
    // one still starting, or stopped), or the question went unanswered (timed out, or the
    // connection was lost on the way).
    enum class Silence { refused, unanswered };

    LanguageModelError(Kind kind, QString payload, Silence silence = Silence::refused);

    static LanguageModelError unreachable(QString payload, Silence silence = Silence::refused)
    {
        return { Kind::unreachable, std::move(payload), silence };
    }
    static LanguageModelError badResponse(QString payload) { return { Kind::badResponse, std::move(payload) }; }
    static LanguageModelError unparseable(QString payload) { return { Kind::unparseable, std::move(payload) }; }

    Kind kind() const { return kind_; }
    const QString& payload() const { return payload_; }
    // Whether no engine took the question at all: the one failure that waiting for the engine mends.
    bool refused() const { return kind_ == Kind::unreachable && silence_ == Silence::refused; }

private:
    Kind kind_;
    QString payload_;
    Silence silence_;
};

// A record that a model's JSON answer can be decoded into.
template <class T>
concept JsonDecodable = requires(const QJsonObject& object)
{
    {
        T::fromJson(object)
        } -> std::same_as<T>;
};

// The one interface through which the system asks a language model anything.
class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    // Sends the instructions and the material; gives the model's answer as text.
    virtual QCoro::Task<QString> complete(QString system, QString user, bool expectsJSON) const = 0;

    // Abandons the questions under way and refuses new ones; both throw Stopped. For good: it is
    // how a quitting application ends its questions. (Const: it changes no answer, only whether
    // one is waited for.)
    virtual void stop() const { }

    // Asks for JSON and decodes the first object of the answer into T. Errors of complete()
    // pass through unchanged; an answer without a fitting object throws unparseable.
    // The model must outlive the returned task.
    template <JsonDecodable T> QCoro::Task<T> decodeJSON(QString system, QString user) const
    {
        const QString answer = co_await complete(std::move(system), std::move(user), true);
        const auto [text, object] = jsonAnswer(answer);
        try {
            co_return T::fromJson(object);
        } catch (const std::exception&) {
            // The decoder's own complaint is of no use to callers: they get the object's text.
            throw LanguageModelError::unparseable(text);
        }
    }

    // The first complete JSON object in the text once <think>…</think> blocks are taken out.
    // Only the balance of braces is checked here; decoding is the real check.
    static std::optional<QString> firstJSONObject(const QString& text);

    // The text with its <think>…</think> reasoning spans taken out.
    static QString withoutThinking(QString text);

private:
    // The first object of an answer, as text and parsed; throws unparseable when there is none.
    static std::pair<QString, QJsonObject> jsonAnswer(const QString& answer);
};

} // namespace kestrove
