#include "scripted_model.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace kestrove::fakes {
namespace {

QString ask(const ScriptedModel& model, const QString& system, const QString& user = QStringLiteral("u"))
{
    return test::await(model.complete(system, user, true));
}

TEST(ScriptedModel, AnswersByMarkerInOrderAndRepeatsTheLast)
{
    ScriptedModel model;
    model.script(QStringLiteral("ROUTING"), { "first", "second" });
    model.script(QStringLiteral("ROSTER"), "roster");
    EXPECT_EQ(ask(model, QStringLiteral("You are the ROSTER reader")), QStringLiteral("roster"));
    EXPECT_EQ(ask(model, QStringLiteral("ROUTING prompt")), QStringLiteral("first"));
    EXPECT_EQ(ask(model, QStringLiteral("ROUTING prompt")), QStringLiteral("second"));
    EXPECT_EQ(ask(model, QStringLiteral("ROUTING prompt")), QStringLiteral("second"));

    model.script(QStringLiteral("ROUTING"), "again");
    EXPECT_EQ(ask(model, QStringLiteral("ROUTING prompt")), QStringLiteral("again"));
    EXPECT_EQ(model.count(QStringLiteral("ROUTING")), 4);
    EXPECT_EQ(model.count(), 5);
}

TEST(ScriptedModel, RecordsEveryCallWhole)
{
    ScriptedModel model;
    model.script({}, "ok");
    test::await(model.complete(QStringLiteral("sys"), QStringLiteral("user text"), false));
    test::await(model.complete(QStringLiteral("sys 2"), QStringLiteral("more"), true));
    const auto calls = model.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].system, QStringLiteral("sys"));
    EXPECT_EQ(calls[0].user, QStringLiteral("user text"));
    EXPECT_FALSE(calls[0].expectsJSON);
    EXPECT_TRUE(calls[1].expectsJSON);
    EXPECT_EQ(model.calls(QStringLiteral("2")).size(), 1u);
}

TEST(ScriptedModel, ThrowsScriptedErrorsAndUnscriptedPromptsFail)
{
    ScriptedModel model;
    model.script(QStringLiteral("A"), { ModelReply::unreachable(), "fine" });
    try {
        ask(model, QStringLiteral("A"));
        ADD_FAILURE() << "no error";
    } catch (const LanguageModelError& error) {
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::unreachable);
    }
    EXPECT_EQ(ask(model, QStringLiteral("A")), QStringLiteral("fine"));
    try {
        ask(model, QStringLiteral("B"));
        ADD_FAILURE() << "no error";
    } catch (const LanguageModelError& error) {
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::badResponse);
    }
    EXPECT_EQ(model.count(), 3);
}

TEST(ScriptedModel, HandlerSeesTheCall)
{
    ScriptedModel model;
    model.handle({}, [](const ModelCall& call) { return ModelReply(call.user.toUpper()); });
    EXPECT_EQ(ask(model, QStringLiteral("s"), QStringLiteral("abc")), QStringLiteral("ABC"));
}

TEST(ScriptedModel, HeldCallsWaitForRelease)
{
    ScriptedModel model;
    model.script({}, "done");
    model.hold();
    auto task = model.complete(QStringLiteral("s"), QStringLiteral("u"), true);
    bool finished = false;
    auto watcher = [](QCoro::Task<QString> task, bool* finished) -> QCoro::Task<QString> {
        QString answer = co_await std::move(task);
        *finished = true;
        co_return answer;
    }(std::move(task), &finished);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.waiting(), 1);
    EXPECT_FALSE(finished);
    model.release();
    EXPECT_EQ(test::await(std::move(watcher)), QStringLiteral("done"));
    EXPECT_EQ(model.waiting(), 0);
}

} // namespace
} // namespace kestrove::fakes
