/*
 * Runs the language model client against a fake engine on a local port and checks both ends of the
 * exchange: the requests the engine recorded and the replies or errors that reach the caller. A
 * test usually scripts the engine first, then makes a client and awaits its coroutine on the test
 * thread; one test does the waiting on a worker. Chat failures are sorted by kind into
 * unreachable, bad response and unparseable, while a stop and a reply of the wrong shape surface
 * as exceptions of their own. Availability is asked separately and comes back as an optional
 * message, where no value means the model can be used.
 */
#include "fake_engine_process.h"
#include "intelligence/ollama_language_model.h"
#include "support/stored_json.h"
#include "test_support.h"
#include "unused_port.h"
#include "wait_until.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

const QString kModel = QStringLiteral("kestrove.local/kestrove/brain:1");

// An address where nothing listens.
QUrl closedHost()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(fakes::unusedPort()));
}

class OllamaClient : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with an engine
    // that did not start.
    void SetUp() override { ASSERT_TRUE(engine.start()); }

    // Needs the started engine, since the host is read here. The 16384 comes back as num_ctx in
    // the expected request body.
    OllamaLanguageModel client(double timeout = 30) const { return { engine.host(), kModel, 16384, timeout }; }

    // The single entry has to serve repeated calls: the time-out test scripts one hang and asks
    // twice.
    void scriptChat(const QJsonObject& reply)
    {
        engine.setScript({ { QStringLiteral("chat"), QJsonArray { reply } } });
    }

    // Hands the error back by value so that a test can look at its kind, payload and text
    // together. An exception of another type is not caught and fails the test that called.
    static LanguageModelError failure(const OllamaLanguageModel& model)
    {
        try {
            test::await(model.complete(QStringLiteral("system"), QStringLiteral("user"), false));
        } catch (const LanguageModelError& error) {
            return error;
        }
        // FAIL() returns without a value and would not compile here. The error returned below only
        // satisfies the signature; the test has already failed.
        ADD_FAILURE() << "complete() did not throw a model error";
        return LanguageModelError::unparseable({});
    }

    // gtest builds a new fixture for each test, so requests() holds only what the current test
    // sent.
    test::FakeEngine engine;
};

TEST_F(OllamaClient, SendsOneNonStreamedChat)
{
    scriptChat({ { QStringLiteral("content"), QStringLiteral("fine") } });
    const OllamaLanguageModel model = client();
    // The two calls cover both settings of the JSON flag, and pair them with an empty user text
    // and with characters outside ASCII.
    test::await(model.complete(QStringLiteral("Be brief."), QString(), true));
    test::await(model.complete(QStringLiteral("Be brief."), QStringLiteral("Visit: “Hilux” — ok"), false));

    const QList<QJsonObject> requests = engine.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const QJsonObject& request : requests) {
        EXPECT_EQ(request.value("method"), QStringLiteral("POST"));
        EXPECT_EQ(request.value("path"), QStringLiteral("/api/chat"));
        EXPECT_EQ(request.value("headers").toObject().value("content-type"), QStringLiteral("application/json"));
    }

    const QByteArray raw = requests[0].value("body").toString().toUtf8();
    // Checked on the raw bytes because 0 and 0.0 are equal once parsed. The comma or brace shows
    // the number ends there, wherever the member stands in its object.
    EXPECT_TRUE(raw.contains("\"temperature\":0,") || raw.contains("\"temperature\":0}")) << raw.constData();
    // The body must be compact JSON. A line break inside a prompt would be escaped, so a raw one
    // could only come from indentation.
    EXPECT_FALSE(raw.contains('\n'));
    const QJsonObject withJSON = StoredJson::parseObject(raw);
    const QJsonObject expected = test::props(R"({
        "model": "kestrove.local/kestrove/brain:1", "stream": false, "think": false, "format": "json",
        "messages": [{"role": "system", "content": "Be brief."}, {"role": "user", "content": ""}],
        "options": {"temperature": 0, "num_ctx": 16384}})");
    // Comparing whole objects also catches an extra field, and shows that an empty user text is
    // still sent as a message.
    EXPECT_EQ(withJSON, expected);

    const QJsonObject withoutJSON = StoredJson::parseObject(requests[1].value("body").toString().toUtf8());
    // The key has to be absent; contains() would also find one set to null.
    EXPECT_FALSE(withoutJSON.contains("format"));
    EXPECT_EQ(withoutJSON.value("messages").toArray().at(1).toObject().value("content"),
        QStringLiteral("Visit: “Hilux” — ok"));
}

TEST_F(OllamaClient, ReturnsTheReplyUnchanged)
{
    // Padding, a think block and a code fence are all things a client might strip; complete() must
    // leave them to its caller.
    const QString reply = QStringLiteral("  <think>x</think>\n```json\n{\"a\": 1}\n```\n");
    // The replies are used in order, one per call. The second is empty, which complete() returns
    // as an ordinary answer.
    engine.setScript({ { QStringLiteral("chat"),
        QJsonArray { QJsonObject { { QStringLiteral("content"), reply } },
            QJsonObject { { QStringLiteral("content"), QString() } } } } });
    const OllamaLanguageModel model = client();
    EXPECT_EQ(test::await(model.complete(QStringLiteral("s"), QStringLiteral("u"), true)), reply);
    EXPECT_EQ(test::await(model.complete(QStringLiteral("s"), QStringLiteral("u"), true)), QString());
}

TEST_F(OllamaClient, AStopAbandonsTheChatUnderWayAndRefusesTheNext)
{
    engine.setScript({ { QStringLiteral("chat"), QJsonArray { QJsonObject { { QStringLiteral("hang"), true } } } } });
    const OllamaLanguageModel model = client();
    // A QCoro task starts running when it is called, so the request goes out before anything
    // awaits it.
    QCoro::Task<QString> asked = model.complete(QStringLiteral("system"), QStringLiteral("user"), false);
    // Stopping before the engine has the question would test a refusal, not the abandoning of a
    // chat under way.
    ASSERT_TRUE(test::waitUntil([&] { return engine.requests().size() == 1; }));

    const OllamaLanguageModel copy = model; // copies share the stop
    copy.stop();
    EXPECT_THROW(test::await(std::move(asked)), Stopped);
    EXPECT_THROW(test::await(model.complete(QStringLiteral("system"), QStringLiteral("user"), false)), Stopped);
    // Still one request: the second call was refused before it reached the engine, so the stop
    // outlasts the chat it ended.
    EXPECT_EQ(engine.requests().size(), 1);
}

// Asks the model and notes the thread that went on after the answer.
QCoro::Task<QString> askNoting(OllamaLanguageModel model, QThread** resumedOn)
{
    // The model is a by-value parameter, so the coroutine frame keeps it alive while suspended.
    // What follows the co_await runs on whichever thread resumed the coroutine, which is why the
    // thread is read there.
    QString reply = co_await model.complete(QStringLiteral("system"), QStringLiteral("user"), false);
    *resumedOn = QThread::currentThread();
    co_return reply;
}

TEST_F(OllamaClient, ACallFromAnotherThreadIsAnsweredOnThatThread)
{
    scriptChat({ { QStringLiteral("content"), QStringLiteral("from the worker") } });
    const OllamaLanguageModel model = client();
    QThread* worker = nullptr;
    QThread* resumedOn = nullptr;
    std::optional<QString> reply;
    std::exception_ptr failure;
    // The locals are captured by reference and read straight afterwards, so this relies on the
    // work being finished when runOnThread returns.
    test::runOnThread([&] {
        worker = QThread::currentThread();
        try {
            reply = test::await(askNoting(model, &resumedOn));
        } catch (...) {
            // Carried over to the test thread, where it is reported, so that it does not escape
            // from the worker's function.
            failure = std::current_exception();
        }
    });
    ASSERT_FALSE(failure) << "the call from a worker thread failed";
    EXPECT_EQ(reply, QStringLiteral("from the worker"));
    // Without this the next check would prove nothing: both pointers would also match if the work
    // had run on the test thread.
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(resumedOn, worker);
    EXPECT_EQ(engine.requests().size(), 1);
}

TEST_F(OllamaClient, AnEmptyReplyCannotBeDecoded)
{
    scriptChat({ { QStringLiteral("content"), QString() } });
    // Accepts every object, so the failure expected below can only come from reading the empty
    // text, not from decoding the type.
    struct Any {
        static Any fromJson(const QJsonObject&) { return {}; }
    };
    const OllamaLanguageModel model = client();
    try {
        test::await(model.decodeJSON<Any>(QStringLiteral("s"), QStringLiteral("u")));
        FAIL() << "decoded an empty reply";
    } catch (const LanguageModelError& error) {
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::unparseable);
        EXPECT_EQ(error.payload(), QString());
    }
}

TEST_F(OllamaClient, AnAnswerOtherThan200CarriesItsBody)
{
    struct Case {
        int status;
        QByteArray body;
        QString payload;
    };
    // An empty body gives an empty payload, while bytes that are not valid UTF-8 give "no body".
    // The 201 carries a well-formed reply and is still an error, so being in the 2xx range is not
    // enough.
    const Case cases[] = {
        { 500, "model runner crashed", QStringLiteral("model runner crashed") },
        { 404, "", QString() },
        { 503, "\xff\xfe not text", QStringLiteral("no body") },
        { 201, "{\"message\": {\"content\": \"hi\"}}", QStringLiteral("{\"message\": {\"content\": \"hi\"}}") },
    };
    for (const Case& c : cases) {
        // Base64 lets the script, which is JSON, carry bytes such as 0xff that no JSON string
        // could hold.
        scriptChat({ { QStringLiteral("status"), c.status },
            { QStringLiteral("bodyBase64"), QString::fromLatin1(c.body.toBase64()) } });
        const auto error = failure(client());
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::badResponse) << c.status;
        EXPECT_EQ(error.payload(), c.payload) << c.status;
        EXPECT_EQ(error.userText(), QStringLiteral("Model returned an error: ") + c.payload);
    }
}

TEST_F(OllamaClient, A200OfTheWrongShapeIsNotAModelError)
{
    // No message, a message without content, and no JSON at all. Each must end in the FormatError
    // handler, which is empty because arriving there is the pass.
    for (const char* body : { R"({"done": true})", R"({"message": {"role": "assistant"}})", "not json" }) {
        scriptChat({ { QStringLiteral("status"), 200 }, { QStringLiteral("body"), QString::fromLatin1(body) } });
        try {
            test::await(client().complete(QStringLiteral("s"), QStringLiteral("u"), false));
            ADD_FAILURE() << "accepted " << body;
        } catch (const LanguageModelError&) {
            ADD_FAILURE() << "turned the reader's error into a model error for " << body;
        } catch (const StoredJson::FormatError&) {
        }
    }
}

TEST_F(OllamaClient, NoAnswerMeansTheNoteWriterIsNotRunning)
{
    // An engine that takes the question and never answers, and a port where nothing listens. Only
    // the second is an engine that is not there (yet): a time-out is a failure of the question.
    scriptChat({ { QStringLiteral("hang"), true } });
    // The flag is the expected refused(). The closed port gets the long timeout of 30, so its
    // failure comes from the refused connection and not from the clock.
    const std::vector<std::pair<OllamaLanguageModel, bool>> cases {
        { client(0.3), false },
        { OllamaLanguageModel(closedHost(), kModel, 16384, 30), true },
    };
    for (const auto& [model, refused] : cases) {
        const auto error = failure(model);
        // Kind and closing words are the same in both cases; only refused() tells them apart.
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::unreachable);
        EXPECT_EQ(error.refused(), refused) << error.what();
        EXPECT_TRUE(error.userText().startsWith(QStringLiteral("Model unreachable: "))) << error.what();
        EXPECT_TRUE(error.userText().endsWith(QStringLiteral(" — the note writer isn't running."))) << error.what();
        // Longer than the fixed ending means that some reason stands in front of it.
        EXPECT_GT(error.payload().size(), QStringLiteral(" — the note writer isn't running.").size());
    }
    EXPECT_TRUE(failure(client(0.3)).payload().startsWith(QStringLiteral("The request timed out.")));
}

TEST_F(OllamaClient, AvailabilityNamesWhatIsMissing)
{
    const QString notInstalled = QStringLiteral("Ollama is running but kestrove.local/kestrove/brain:1 isn't "
                                                "installed. Run: ollama pull kestrove.local/kestrove/brain:1");
    EXPECT_EQ(test::await(client().availability()), notInstalled);

    // Only the part before the tag has to match: brain:2 satisfies a client that wants brain:1.
    engine.installModel(QStringLiteral("kestrove.local/kestrove/brain:2"));
    EXPECT_EQ(test::await(client().availability()), std::nullopt) << "another tag of the same name counts";

    OllamaLanguageModel other = client();
    // Changed after construction, so availability() must read the field when called. The brain
    // model is still installed and must not count for this one.
    other.model = QStringLiteral("llama3:8b");
    EXPECT_EQ(test::await(other.availability()),
        QStringLiteral("Ollama is running but llama3:8b isn't installed. Run: ollama pull llama3:8b"));

    const QString notReady = QStringLiteral("The note writer isn't ready yet.");
    const OllamaLanguageModel closed(closedHost(), kModel, 16384, 30);
    EXPECT_EQ(test::await(closed.availability()), notReady);

    struct Tags {
        int status;
        const char* body;
        std::optional<QString> expected;
    };
    // A list that cannot be read means not ready, and the entry 3 spoils its whole list, whereas
    // an object without a name is passed over. The 500 has a readable list and is judged by that
    // list, not by its status.
    const Tags answers[] = {
        { 200, "not json", notReady },
        { 200, R"({"models": [{"name": "x"}, 3]})", notReady },
        { 200, R"({"other": []})", notReady },
        { 200, R"({"models": [{"size": 1}, {"name": "kestrove.local/kestrove/brain:1-q4"}]})", std::nullopt },
        { 500, R"({"models": [{"name": "kestrove.local/kestrove/brain:1"}]})", std::nullopt },
        { 200, R"({"models": []})", notInstalled },
    };
    for (const Tags& tags : answers) {
        // The scripted answer stands in for the engine's own list, where brain:2 is still
        // installed; otherwise the empty list could not lead to "isn't installed".
        engine.setScript({ { QStringLiteral("tags"),
            QJsonObject { { QStringLiteral("status"), tags.status },
                { QStringLiteral("body"), QString::fromLatin1(tags.body) } } } });
        EXPECT_EQ(test::await(client().availability()), tags.expected) << tags.body;
    }
}

} // namespace
} // namespace kestrove
