/*
 * Answers model calls from scripts chosen by a marker text found in the system prompt. A call is
 * recorded first, then waits while the model is held, and picks its reply last, so a script
 * changed during the hold still decides the answer. The state has no lock, so the test and its
 * calls have to share one thread.
 */
#include "scripted_model.h"

#include <QObject>

#include <QCoro/QCoroSignal>

#include <optional>

namespace kestrove::fakes {
namespace {

// Wakes held calls.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Holds either replies or a handler; a handler, when set, is used and the replies are not looked
// at.
struct Script {
    QString marker;
    std::vector<ModelReply> replies;
    ScriptedModel::Handler handler;
    size_t next = 0;
};

} // namespace

struct ScriptedModel::State {
    std::vector<Script> scripts;
    ModelReply fallback = ModelReply::badResponse(QStringLiteral("unscripted prompt"));
    std::vector<ModelCall> calls;
    bool held = false;
    int waiting = 0;
    Gate gate;

    // The first script whose marker occurs in the system prompt wins, in the order the markers
    // were first added.
    ModelReply replyTo(const ModelCall& call)
    {
        for (Script& script : scripts) {
            if (!call.system.contains(script.marker))
                continue;
            if (script.handler)
                return script.handler(call);
            // The last reply repeats: with two replies, calls get indexes 0, 1, 1 and so on. An
            // empty list would make size() - 1 wrap around, hence the assert in script().
            const size_t index = std::min(script.next, script.replies.size() - 1);
            ++script.next;
            return script.replies[index];
        }
        return fallback;
    }

    void put(Script script)
    {
        for (Script& existing : scripts) {
            if (existing.marker == script.marker) {
                // Replacing in place keeps the marker's rank among the scripts and starts its
                // replies over.
                existing = std::move(script);
                return;
            }
        }
        scripts.push_back(std::move(script));
    }
};

QString ModelReply::take() const
{
    if (failure_)
        std::rethrow_exception(failure_);
    return text_;
}

ScriptedModel::ScriptedModel() : state_(std::make_shared<State>()) { }

ScriptedModel::~ScriptedModel() = default;

void ScriptedModel::script(const QString& marker, std::vector<ModelReply> replies)
{
    Q_ASSERT(!replies.empty());
    state_->put(Script { marker, std::move(replies), {} });
}

void ScriptedModel::script(const QString& marker, ModelReply reply)
{
    script(marker, std::vector<ModelReply> { std::move(reply) });
}

void ScriptedModel::handle(const QString& marker, Handler handler)
{
    state_->put(Script { marker, {}, std::move(handler) });
}

void ScriptedModel::setFallback(ModelReply reply)
{
    state_->fallback = std::move(reply);
}

void ScriptedModel::hold()
{
    state_->held = true;
}

void ScriptedModel::release()
{
    // Cleared before the signal, because a woken call checks held again and would go back to
    // waiting.
    state_->held = false;
    Q_EMIT state_->gate.opened();
}

int ScriptedModel::waiting() const
{
    return state_->waiting;
}

std::vector<ModelCall> ScriptedModel::calls() const
{
    return state_->calls;
}

std::vector<ModelCall> ScriptedModel::calls(const QString& marker) const
{
    std::vector<ModelCall> found;
    for (const ModelCall& call : state_->calls) {
        if (call.system.contains(marker))
            found.push_back(call);
    }
    return found;
}

int ScriptedModel::count(const QString& marker) const
{
    return int(calls(marker).size());
}

void ScriptedModel::clearCalls()
{
    state_->calls.clear();
}

QCoro::Task<QString> ScriptedModel::complete(QString system, QString user, bool expectsJSON) const
{
    // The state, not the model, is kept alive by the call: a test may drop the model first.
    const std::shared_ptr<State> state = state_;
    ModelCall call { std::move(system), std::move(user), expectsJSON };
    state->calls.push_back(call);
    if (state->held) {
        ++state->waiting;
        // A loop, since hold() may be called again before a woken call gets to run.
        while (state->held)
            co_await qCoro(&state->gate, &Gate::opened);
        --state->waiting;
    }
    co_return state->replyTo(call).take();
}

} // namespace kestrove::fakes

#include "scripted_model.moc"
