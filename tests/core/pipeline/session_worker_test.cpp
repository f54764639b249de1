/*
 * Drives SessionWorker through whole filings of queued showroom visits, against a scripted
 * transcriber, a scripted language model and a fake HubSpot, and checks what reaches the CRM, the
 * queue and the disk. A test queues a visit and runs the worker with drain(), or with wake() and
 * settle() where it has to step in midway. It then reads the visit back with entry() and looks at
 * the requests, model calls and reports gathered on the way. Answers have to be scripted before
 * the run that uses them. Later tests cover confirmed commitments, restarts, retries and the drain
 * as a whole.
 */
#include "worker_test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;
using State = QueuedSession::State;
using Line = QueuedSession::WorksheetLine;

// Adds nothing to the fixture. googletest builds a new fixture object for each test but not for
// each pass of a loop, so tests that loop over cases clear the fakes themselves.
class SessionWorkerTest : public test::WorkerTest { };

// One visit whose promise, worksheet line and outcome are all known before the drain. The checks
// follow it outwards: queue entry, report, order of writes, uploads, note, deal properties,
// archive and working files.
TEST_F(SessionWorkerTest, AQueuedVisitIsFiledOnItsDealEndToEnd)
{
    crmHasDeal();
    const QueuedSession queued = queueVisit(QStringLiteral("visit-one"), test::visitTranscript(), true);
    queue->commit(queued.id, QStringLiteral("Free tint & mats"), std::vector<Line> { Line { "Tint", 350, false } },
        QueuedSession::Outcome::deciding);
    drain();

    // queued is a copy taken before the drain, so the ending has to be read back from the queue by
    // id.
    const QueuedSession filed = entry(queued.id);
    EXPECT_EQ(filed.state, State::filed);
    EXPECT_FALSE(filed.detail);
    ASSERT_EQ(filedReports.size(), 1u);
    const FiledSession& report = filedReports[0].second;
    EXPECT_EQ(report.deal.id(), "4242");

    // Resolved by the spoken reference, checked in, audio then transcript, the note, the properties.
    const std::vector<QString> order = writes();
    // An ASSERT, because the next lines index the first write and step back four from the end.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0], "PATCH /crm/v3/objects/deals/4242"); // the check-in
    // Only the first write and the last four are pinned. Their order matters: the note carries the
    // ids of the uploaded files, so both uploads must be answered before it is posted.
    const std::vector<QString> last(order.end() - 4, order.end());
    EXPECT_EQ(last,
        (std::vector<QString> { "POST /files/v3/files", "POST /files/v3/files", "POST /crm/v3/objects/notes",
            "PATCH /crm/v3/objects/deals/4242" }));

    // Each file is stored under a name of this visit's own.
    const QString tag = queued.id.toString(QUuid::WithoutBraces).left(8).toUpper();
    const auto uploads = crm.requests("POST", FakeHubSpot::files);
    // The tag is the first eight hex digits of the id in capitals: an id starting 3f2a9c01 stores
    // the audio as visit-one-trimmed-3F2A9C01.m4a.
    EXPECT_TRUE(uploads[0].body.contains(("filename=\"visit-one-trimmed-" + tag + ".m4a\"").toUtf8()));
    EXPECT_TRUE(uploads[1].body.contains(("filename=\"visit-one-transcript-" + tag + ".txt\"").toUtf8()));
    EXPECT_TRUE(uploads[1].body.contains("[00:00:00] Deal B8FNSA. Right, take a seat, Jo."));

    const QJsonObject note = crm.requests("POST", FakeHubSpot::notes).at(0).json();
    const QString body = note["properties"].toObject()["hs_note_body"].toString();
    // The commitments stand ahead of the write-up. The promise is escaped for HTML here, while the
    // deal property below carries the plain ampersand.
    EXPECT_TRUE(body.startsWith("<p><strong>Sales promise</strong><br>Free tint &amp; mats</p>"
                                "<p><strong>Agreed on the worksheet</strong></p><ul><li>$350 tint</li></ul>"))
        << body.toStdString();
    EXPECT_TRUE(body.contains("<hr><p><strong>Showroom visit — Jo Citizen</strong></p>")) << body.toStdString();
    // The whole body is rebuilt from its parts: the opening, the write-up as filed, and a closing
    // marker that holds the full id in capitals, not the eight-digit tag. Using the queue entry
    // and the report for this also shows that both agree with what was posted.
    EXPECT_EQ(body,
        SessionProcessor::opening(filed.salesPromise, filed.worksheet)
            + SessionProcessor::asFiled(report.summary, report.deal, std::nullopt).noteHTML() + "<!-- kestrove-visit "
            + queued.id.toString(QUuid::WithoutBraces).toUpper() + " -->");

    // The check-in is a PATCH to the same deal, so the properties are in the last such request,
    // not the first.
    const QJsonObject properties = crm.requests("PATCH", FakeHubSpot::deal).back().json()["properties"].toObject();
    EXPECT_EQ(properties["notes_to_add_sales_promise"].toString(), "Free tint & mats");
    EXPECT_EQ(properties["sales_promise_"].toString(), "true");
    // The wording for Outcome::deciding. Tests below pin sold as "Deposit paid" and noDeal as
    // "Deposit not paid follow up required".
    EXPECT_EQ(properties["marketplace___follow_up_disposition"].toString(), "TD done, customer needs time to decide");

    const QStringList archived = QDir(archive).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_TRUE(archived[0].endsWith(" B8FNSA Jo Citizen")) << archived[0].toStdString();
    for (const char* file : { "recording.m4a", "transcript.txt", "write-up.txt" })
        EXPECT_TRUE(QFile::exists(QDir(archive).filePath(archived[0] + "/" + file))) << file;

    // The working files of a filed visit are tidied at once; its recording stays for a day.
    EXPECT_TRUE(QDir(working).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(queued.recordingURL.toLocalFile()));
}

// Each row takes one visit to a different ending and says which state, text and reports must come
// of it. The rows share one fixture, so the loop puts the fakes back before each.
TEST_F(SessionWorkerTest, EveryEndingLeavesTheVisitInADefiniteState)
{
    // A null detail means the text is not pinned: a failed visit must then still carry some text,
    // and a filed one is not checked for it. filed and needsDeal are the numbers of reports
    // expected.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        State state;
        const char* detail;
        int filed;
        int needsDeal;
    };
    // A missing token and a failing token provider end differently: the first leaves the visit in
    // needsConfirmation, yet without a needs-deal report, and the second makes it failed.
    const std::vector<Case> cases {
        { "no token", [this] { token.reset(); }, State::needsConfirmation,
            "Not connected to HubSpot", 0, 0 },
        { "token provider failed", [this] { tokenFailure = QStringLiteral("The backend could not be reached."); },
            State::failed, "The backend could not be reached.", 0, 0 },
        { "unresolved", [] {}, State::needsConfirmation, "No deal in HubSpot matches B8FNSA — heard \"B8FNSA\".", 0, 1 },
        { "needs confirmation",
            [this] {
                // One name matches the reference and the other differs only in its last character,
                // 4 for A. Even with an exact match among them, the worker asks instead of
                // choosing.
                crm.script("POST", FakeHubSpot::dealSearch,
                    FakeHubSpot::searchAnswer({ FakeHubSpot::record("1", { { "dealname", "B8FNSA - A" } }),
                        FakeHubSpot::record("2", { { "dealname", "B8FNS4 - B" } }) }));
            },
            State::needsConfirmation, "Heard \"B8FNSA\" — which deal is this?", 0, 1 },
        { "processing failed",
            [this] {
                // No deal is set up for this row. The reference is spoken, so the transcription
                // comes before the search, and its error ends the visit before an empty search
                // could.
                transcriber->failFor(QStringLiteral("visit-trimmed.m4a"),
                    std::make_exception_ptr(Error(QStringLiteral("The speech model is missing."))));
            },
            State::failed, "The speech model is missing.", 0, 0 },
        { "audio upload failed",
            [this] {
                crmHasDeal();
                crm.script("POST", FakeHubSpot::files, FakeHubSpot::error(400, "Bad file"));
            },
            State::failed, nullptr, 0, 0 },
        { "note failed",
            [this] {
                crmHasDeal();
                crm.script("POST", FakeHubSpot::notes, FakeHubSpot::error(400, "Bad note"));
            },
            State::failed, nullptr, 0, 0 },
        { "properties failed",
            [this] {
                crmHasDeal();
                // Check-in and properties use this same route. A refusal here does not keep the
                // visit from ending as filed, unlike a refused upload or note.
                crm.script("PATCH", FakeHubSpot::deal, FakeHubSpot::error(400, "Bad property"));
            },
            State::filed, nullptr, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case.
        crm.clearRequests();
        // Puts back the defaults that an earlier row may have replaced. The search finds nothing,
        // so a row that needs a match has to set one up itself.
        crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({}));
        crm.script("POST", FakeHubSpot::files, Answer::json(R"({"id": "file-9"})", 201));
        crm.script("POST", FakeHubSpot::notes, Answer::json(R"({"id": "note-9"})", 201));
        // Answers with the id at the end of the path, so a PATCH to deals/4242 gets record 4242
        // back.
        crm.handle("PATCH", FakeHubSpot::deal, [](const fakes::RecordedRequest& r) {
            return Answer::json(FakeHubSpot::record(r.path.section(u'/', -1)));
        });
        token = QStringLiteral("pat-test-token");
        tokenFailure.reset();
        filedReports.clear();
        needsDealReports.clear();
        const QueuedSession queued = queueVisit(QStringLiteral("visit"));
        // Runs after the defaults are back and the visit is queued, so the row's own scripts are
        // the last ones set before the drain.
        c.arrange();
        drain();
        const QueuedSession after = entry(queued.id);
        EXPECT_EQ(after.state, c.state);
        if (c.detail) {
            EXPECT_EQ(after.detail, QString::fromUtf8(c.detail));
        } else if (c.state == State::failed) {
            EXPECT_TRUE(after.detail && !after.detail->isEmpty());
        }
        EXPECT_EQ(filedReports.size(), static_cast<size_t>(c.filed));
        EXPECT_EQ(needsDealReports.size(), static_cast<size_t>(c.needsDeal));
        // An entry left here would still be in the queue when the next row drains, and could
        // disturb its counts.
        queue->discard(queued.id);
    }
}

// The visit is claimed with no commitments, and each one arrives shortly before the step that
// needs it. A worker that relied on the copy it took at the claim would file the note without
// them.
TEST_F(SessionWorkerTest, CommitmentsConfirmedAfterTheClaimReachTheNote)
{
    crmHasDeal();
    const QueuedSession queued = queueVisit(QStringLiteral("late"));
    // The rep confirms the agreed line while the recording is transcribed, and the promise and the
    // outcome while the audio is on its way to the CRM.
    const std::vector<Line> agreed { Line { "Tint", 350, false } };
    // BlockingQueuedConnection runs the commit on the application's thread and holds back the
    // upload's answer until it is done, so the note, posted after the uploads, cannot overtake it.
    // Qt would deadlock here if the handler ran on that same thread. Both uploads come through
    // this handler, so the same values are committed twice, with one result.
    crm.handle("POST", FakeHubSpot::files, [&](const fakes::RecordedRequest&) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] { queue->commit(queued.id, QStringLiteral("Full tank"), agreed, QueuedSession::Outcome::sold); },
            Qt::BlockingQueuedConnection);
        return Answer::json(R"({"id": "file-1"})", 201);
    });
    // Keeps the transcription unanswered, which opens a window where the visit is claimed but not
    // yet processed.
    transcriber->hold();
    makeWorker();
    worker->wake();
    // The commit below has to land after the claim; on a visit still waiting it would show nothing
    // new.
    ASSERT_EQ(entry(queued.id).state, State::working);
    // Only the lines are given now. The promise and the outcome stay unset until the upload
    // handler commits them.
    queue->commit(queued.id, std::nullopt, agreed, std::nullopt);
    transcriber->release();
    settle();

    // The note writer heard the agreed line as a settled fact.
    const auto asked = model->calls(test::extractionPrompt);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked[0].user.contains(QStringLiteral("$350 tint"))) << asked[0].user.toStdString();
    const QString body = crm.requests("POST", FakeHubSpot::notes).at(0).json()["properties"].toObject()["hs_note_body"].toString();
    EXPECT_TRUE(body.startsWith("<p><strong>Sales promise</strong><br>Full tank</p>"
                                "<p><strong>Agreed on the worksheet</strong></p><ul><li>$350 tint</li></ul>"))
        << body.toStdString();
    const QJsonObject properties = crm.requests("PATCH", FakeHubSpot::deal).back().json()["properties"].toObject();
    EXPECT_EQ(properties["marketplace___follow_up_disposition"].toString(), "Deposit paid");
    EXPECT_EQ(properties["notes_to_add_sales_promise"].toString(), "Full tank");
}

// When the rep confirms the commitments sheet, before the visit is processed or after it, the
// CRM gets the rep's outcome and promise, once.
class CommitmentsSheetOpen : public test::WorkerTest, public ::testing::WithParamInterface<bool> { };

// The parameter says when the confirmation comes: true while the transcription is held, false once
// the visit is processed and waiting. Both ways must end in the same note and properties.
TEST_P(CommitmentsSheetOpen, FilingWaitsForTheRepsConfirmationAndWritesItOnce)
{
    const bool whileProcessed = GetParam();
    crmHasDeal();
    const QueuedSession queued = queueVisit(QStringLiteral("open-sheet"));
    queue->awaitCommitments(queued.id);
    // Commit first, then wake: a wake ahead of the commit would find the sheet still open and
    // leave the visit waiting, as the second branch shows.
    const auto confirm = [&] {
        queue->commit(queued.id, QStringLiteral("Call on Monday"), std::nullopt, QueuedSession::Outcome::noDeal);
        worker->wake();
    };
    makeWorker();
    if (whileProcessed) {
        transcriber->hold();
        worker->wake();
        ASSERT_EQ(entry(queued.id).state, State::working);
        confirm();
        transcriber->release();
        settle();
    } else {
        drain();
        // Processed, and nothing on the CRM while the sheet is open: the visit waits, its attempt unspent.
        const QueuedSession waiting = entry(queued.id);
        EXPECT_EQ(waiting.state, State::waiting);
        EXPECT_EQ(waiting.attempts, 0);
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(transcriber->calls().size(), 1u);
        // A wake for another reason leaves it waiting.
        worker->wake();
        settle();
        EXPECT_EQ(entry(queued.id).state, State::waiting);
        confirm();
        settle();
    }

    EXPECT_EQ(entry(queued.id).state, State::filed);
    // One transcription either way: after the confirmation the worker goes on from the record it
    // has already made.
    EXPECT_EQ(transcriber->calls().size(), 1u);
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 1);
    const QString body
        = crm.requests("POST", FakeHubSpot::notes).at(0).json()["properties"].toObject()["hs_note_body"].toString();
    EXPECT_TRUE(body.startsWith("<p><strong>Sales promise</strong><br>Call on Monday</p>")) << body.toStdString();
    // The rep's outcome takes the place of the model's "Thinking it over" both in the lead
    // paragraph and in the list, so the old wording must not turn up anywhere in the body.
    EXPECT_TRUE(body.contains("<p>No deal</p><p>Jo drove the white Hilux and liked it.</p>")) << body.toStdString();
    EXPECT_TRUE(body.contains("<li>Outcome: No deal</li>")) << body.toStdString();
    EXPECT_FALSE(body.contains("Thinking it over")) << body.toStdString();
    // The properties once, after the note; no check-in was needed before the sheet was confirmed.
    const auto patches = crm.requests("PATCH", FakeHubSpot::deal);
    const QJsonObject properties = patches.back().json()["properties"].toObject();
    EXPECT_EQ(properties["marketplace___follow_up_disposition"].toString(), "Deposit not paid follow up required");
    EXPECT_EQ(properties["test_drive_notes"].toString(), "No deal\n\nJo drove the white Hilux and liked it.");
    EXPECT_EQ(properties["notes_to_add_sales_promise"].toString(), "Call on Monday");
    int propertyWrites = 0;
    // contains() adds one for a patch that carries the disposition and zero for any other, so a
    // check-in is not counted as a property write.
    for (const auto& patch : patches)
        propertyWrites += patch.json()["properties"].toObject().contains("marketplace___follow_up_disposition");
    EXPECT_EQ(propertyWrites, 1);
    ASSERT_EQ(filedReports.size(), 1u);
    EXPECT_EQ(filedReports[0].second.summary.outcome, "No deal");
}

// Bool() yields false and true; the function turns them into readable test names, with false as
// AfterProcessing.
INSTANTIATE_TEST_SUITE_P(Confirmed, CommitmentsSheetOpen, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WhileProcessing" : "AfterProcessing"; });

// A visit whose agreed tint the rep changes on the sheet after its note was written. Tint came up
// at two prices; the note writer's account and write-up say the price of the lines it is given.
class AgreedLinesChanged : public test::WorkerTest {
protected:
    // The extraction handler looks at this on each call, so a test can break the model and mend it
    // between two runs without registering the handler again.
    std::optional<fakes::ModelReply> partsFail; // what the parts' question answers instead

    void SetUp() override
    {
        test::WorkerTest::SetUp();
        model->handle(test::extractionPrompt, [this](const fakes::ModelCall& call) {
            if (partsFail)
                return *partsFail;
            // Looks for the whole list line, with its dash and newline, because the transcript
            // itself mentions $400 and a bare figure would match whatever was agreed. With 400
            // confirmed the message holds "- $400 tint" and the account says $400; otherwise it
            // says $350.
            const QString figure = call.user.contains("- $400 tint\n") ? "$400" : "$350";
            return fakes::ModelReply(R"({"account": "The tint was agreed at )" + figure + R"(.", "needs": ["Tint"]})");
        });
        // Cuts the accounts out from between the two headings and hands them back as the write-up.
        // The price so travels from the agreed lines through the account into the note: 400 ends
        // up as "The tint was agreed at $400."
        model->handle(test::writeUpPrompt, [](const fakes::ModelCall& call) {
            const QString accounts
                = call.user.section("Accounts of the conversation:\n\n", 1).section("\n\nFacts drawn from it:", 0, 0);
            QJsonObject reply { { "outcome", "Thinking it over" }, { "write_up", accounts } };
            return fakes::ModelReply(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        });
    }

    // The visit, where tint came up at both prices.
    static Transcript heard()
    {
        Transcript heard = test::visitTranscript();
        // With both prices spoken, the transcript alone cannot settle the figure; only the agreed
        // lines can.
        heard.segments.push_back(
            { 19.5, 24.0, QStringLiteral("The tint is $400 on its own, or $350 if you take the mats as well.") });
        return heard;
    }

    // Queued with $350 of tint, processed, and waiting for the sheet to be confirmed.
    QueuedSession processedWhileTheSheetIsOpen(const QString& name)
    {
        crmHasDeal();
        const QueuedSession queued = queueVisit(name, heard());
        // Comes before awaitCommitments(), since a commit on an open sheet is what confirm() uses
        // to let the visit go on.
        queue->commit(queued.id, std::nullopt, std::vector<Line> { Line { "Tint", 350, false } }, std::nullopt);
        queue->awaitCommitments(queued.id);
        drain();
        // EXPECT and not ASSERT, which googletest allows only in functions that return void.
        EXPECT_EQ(entry(queued.id).state, State::waiting);
        return queued;
    }

    // Confirms the sheet at the given price and runs the worker until it settles. The visit was
    // queued at $350, so 350 confirms the line unchanged and another figure changes it.
    void confirm(const QUuid& id, double tint)
    {
        queue->commit(id, QStringLiteral("Full tank"), std::vector<Line> { Line { "Tint", tint, false } },
            QueuedSession::Outcome::deciding);
        worker->wake();
        settle();
    }

    // Bodies of the notes posted since the last clearRequests(), so a size of one also rules out a
    // second note.
    QStringList noteBodies() const
    {
        QStringList bodies;
        for (const auto& request : crm.requests("POST", FakeHubSpot::notes))
            bodies << request.json()["properties"].toObject()["hs_note_body"].toString();
        return bodies;
    }
};

// The note is first written from $350 while the sheet is open. Confirming 400 makes the extraction
// and the write-up run again, two of each in all; confirming 350 leaves them at one.
TEST_F(AgreedLinesChanged, TheNotesBodySaysTheConfirmedFiguresAndIsWrittenAgainOnlyForAChange)
{
    struct Case {
        const char* name;
        double confirmed;
        int passes; // the note writer's parts questions and write-ups
    };
    const Case cases[] { { "changed", 400, 2 }, { "unchanged", 350, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and model calls are counted afresh for each case. The transcriber's calls are
        // not cleared, which is why the total after the loop is two.
        crm.clearRequests();
        model->clearCalls();
        const QueuedSession queued = processedWhileTheSheetIsOpen(QString::fromUtf8(c.name));
        confirm(queued.id, c.confirmed);

        ASSERT_EQ(entry(queued.id).state, State::filed) << entry(queued.id).detail.value_or("-").toStdString();
        const QString figure = c.confirmed == 400 ? "$400" : "$350";
        const QStringList bodies = noteBodies();
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_TRUE(bodies[0].startsWith("<p><strong>Sales promise</strong><br>Full tank</p><p><strong>Agreed on the "
                                         "worksheet</strong></p><ul><li>"
            + figure + " tint</li></ul>"))
            << bodies[0].toStdString();
        EXPECT_TRUE(bodies[0].contains("The tint was agreed at " + figure + ".")) << bodies[0].toStdString();
        // The account from the first pass must be replaced, not joined by that of the second.
        EXPECT_EQ(bodies[0].count("The tint was agreed at"), 1) << bodies[0].toStdString();
        EXPECT_EQ(model->count(test::extractionPrompt), c.passes);
        EXPECT_EQ(model->count(test::writeUpPrompt), c.passes);
        // Asked once in both cases: writing the note again does not repeat the question about
        // vehicles.
        EXPECT_EQ(model->count(QStringLiteral("List every vehicle that comes up")), 1);
        ASSERT_FALSE(filedReports.empty());
        EXPECT_TRUE(filedReports.back().second.summary.narrative.value_or("").contains(figure));
    }
    EXPECT_EQ(transcriber->calls().size(), 2u); // each visit once
}

// The rewrite fails in two ways. An unreachable model leaves the visit waiting with no attempt
// spent, while a bad answer makes it failed with one. In neither case may the note made from $350
// go out.
TEST_F(AgreedLinesChanged, ANoteThatCannotBeWrittenAgainIsNotFiledFromTheOldLines)
{
    struct Case {
        const char* name;
        fakes::ModelReply failure;
        State state;
        QString detail;
        int attempts;
    };
    const Case cases[] {
        { "engine starting", fakes::ModelReply::unreachable(), State::waiting, SessionWorker::engineStarting, 0 },
        { "bad answer", fakes::ModelReply::badResponse(), State::failed,
            LanguageModelError::badResponse(QStringLiteral("HTTP 500")).userText(), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crm.clearRequests();
        const QueuedSession queued = processedWhileTheSheetIsOpen(QString::fromUtf8(c.name));
        // Noted per case, because the transcriber's calls add up over the loop.
        const size_t transcribed = transcriber->calls().size();
        // Set only now, after the first pass has succeeded, so that it is the rewrite that fails.
        partsFail = c.failure;
        confirm(queued.id, 400);
        const QueuedSession stopped = entry(queued.id);
        EXPECT_EQ(stopped.state, c.state);
        EXPECT_EQ(stopped.detail, c.detail);
        EXPECT_EQ(stopped.attempts, c.attempts);
        EXPECT_TRUE(noteBodies().isEmpty());

        // Once the model answers, the note is written from the confirmed lines; nothing is
        // transcribed or uploaded again.
        partsFail.reset();
        // A wake takes up a waiting visit but leaves a failed one alone, so the failed case needs
        // tryAgain().
        if (c.state == State::failed)
            worker->tryAgain(queued.id);
        else
            worker->wake(); // the engine says it is ready
        settle();
        EXPECT_EQ(entry(queued.id).state, State::filed);
        const QStringList bodies = noteBodies();
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_TRUE(bodies[0].contains("The tint was agreed at $400.")) << bodies[0].toStdString();
        EXPECT_FALSE(bodies[0].contains("$350 tint") || bodies[0].contains("at $350")) << bodies[0].toStdString();
        EXPECT_EQ(transcriber->calls().size(), transcribed);
        // One audio file and one transcript over both runs of the case, as the requests were last
        // cleared before the visit was queued.
        EXPECT_EQ(crm.count("POST", FakeHubSpot::files), 2);
    }
}

// The quit comes while the note is written again: the model stopped, the note writer would make do
// without it. Nothing is written from that record; the next start writes the note again.
TEST_F(AgreedLinesChanged, AQuitDuringTheRewriteWritesNothingFromIt)
{
    const QueuedSession queued = processedWhileTheSheetIsOpen(QStringLiteral("quit"));
    const QString writeUp = QDir(working).filePath(QStringLiteral("quit-writeup.txt"));
    const QString written = QString::fromUtf8(test::readFile(writeUp));
    ASSERT_FALSE(written.isEmpty());
    std::optional<QCoro::Task<>> stopped;
    // Registered after the first write-up is on disk, so the stop falls inside the rewrite. The
    // task that stop() returns is kept outside the handler, because it is awaited only once
    // confirm() has returned.
    model->handle(test::writeUpPrompt, [&](const fakes::ModelCall&) {
        stopped = worker->stop();
        return fakes::ModelReply::failure(Stopped()); // as the engine's client answers once stopped
    });
    confirm(queued.id, 400);
    // Still empty if the write-up was not asked for again, in which case no quit took place and
    // the checks below would prove nothing.
    ASSERT_TRUE(stopped);
    QCoro::waitFor(*stopped);

    const QueuedSession left = entry(queued.id);
    EXPECT_EQ(left.state, State::waiting);
    EXPECT_EQ(left.attempts, 0);
    // The abandoned filing leaves no trace: no note is marked as started, memory and disk hold the
    // same entries, and the first write-up is unchanged.
    EXPECT_FALSE(left.filing.noteStarted);
    EXPECT_EQ(queue->onDisk(), queue->all());
    EXPECT_EQ(QString::fromUtf8(test::readFile(writeUp)), written);
    EXPECT_FALSE(QDir(archive).exists());
    EXPECT_TRUE(noteBodies().isEmpty());

    // The next start, its engines answering, writes the visit up from the confirmed lines and
    // files it.
    worker.reset();
    // The old worker and queue are let go before a new queue reads the same root, as in a new
    // process.
    queue.reset();
    queue = std::make_shared<SessionQueue>(root);
    transcriber = std::make_shared<test::ScriptedTranscriber>();
    transcriber->answerFor(QStringLiteral("quit-trimmed.m4a"), heard());
    // Registers the two model answers again, in place of the write-up handler above that stops the
    // worker and refers to this test's locals.
    SetUp();
    drain();
    EXPECT_EQ(entry(queued.id).state, State::filed);
    const QStringList bodies = noteBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_TRUE(bodies[0].contains("The tint was agreed at $400.")) << bodies[0].toStdString();
}

TEST_F(SessionWorkerTest, AVisitWaitingForItsSheetIsFiledAfterARestartWithWhatItHolds)
{
    crmHasDeal();
    const QueuedSession queued = queueVisit(QStringLiteral("killed"));
    queue->awaitCommitments(queued.id);
    drain();
    ASSERT_EQ(entry(queued.id).state, State::waiting);

    // Killed with the sheet open: the next run has no sheet, and files the visit as it was queued.
    worker.reset();
    queue.reset();
    // That the sheet was open is not read back from the root. If it were, the visit would wait for
    // a confirmation that cannot come.
    queue = std::make_shared<SessionQueue>(root);
    drain();
    EXPECT_EQ(entry(queued.id).state, State::filed);
    ASSERT_EQ(filedReports.size(), 1u);
    // No commit was made before or after the restart, so the outcome is the model's own.
    EXPECT_EQ(filedReports[0].second.summary.outcome, "Thinking it over");
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 1);
}

// Two refusals of the assigned deal part ways. A 400 says nothing about whether the deal exists,
// so the visit fails and waits for a retry; a 404 says it is gone, and only then may the spoken
// reference decide.
TEST_F(SessionWorkerTest, AnAssignedDealThatCannotBeReadIsNeverGuessed)
{
    // The search would find this deal from the start, so a worker that fell back on it after the
    // 400 would be caught by the search count and the filed reports.
    crmHasDeal(QStringLiteral("4242"));
    QueuedSession queued = queueVisit(QStringLiteral("assigned"));
    queue->setDeal(QStringLiteral("5555"), queued.id);

    // The CRM is down for that deal: the attempt fails with its text and no search is made.
    crm.script("GET", QStringLiteral("crm/v3/objects/deals/5555"), FakeHubSpot::error(400, "Try later"));
    drain();
    EXPECT_EQ(entry(queued.id).state, State::failed) << entry(queued.id).detail.value_or("-").toStdString();
    EXPECT_EQ(crm.count("POST", FakeHubSpot::dealSearch), 0);
    EXPECT_TRUE(filedReports.empty());

    // The CRM says the deal is gone: the spoken reference decides, and no check-in is made.
    crm.script("GET", QStringLiteral("crm/v3/objects/deals/5555"), FakeHubSpot::error(404, "Object not found."));
    // Cleared so that the PATCH count at the end covers the second attempt alone.
    crm.clearRequests();
    worker->tryAgain(queued.id);
    settle();
    ASSERT_EQ(filedReports.size(), 1u);
    EXPECT_EQ(filedReports[0].second.deal.id(), "4242");
    EXPECT_EQ(transcriber->calls().size(), 1u); // processed once in this run
    EXPECT_EQ(crm.count("PATCH", FakeHubSpot::deal), 1); // the properties only
}

TEST_F(SessionWorkerTest, AnEngineThatIsStartingHoldsTheVisitWithoutSpendingAnAttempt)
{
    crmHasDeal();
    QObject engine; // its name changing stands for the engine saying it is ready
    // The function hooks the worker's wake to the engine's signal. Passing context ends the
    // connection when that object goes, and Qt lets the slot take fewer arguments than the signal
    // sends.
    makeWorker([&](QObject* context, std::function<void()> wake) {
        QObject::connect(&engine, &QObject::objectNameChanged, context, wake);
    });
    // The fallback decides the ending: unreachable holds the visit here, while timedOut in the
    // next test fails it.
    model->setFallback(fakes::ModelReply::unreachable());
    const QueuedSession queued = queueVisit(QStringLiteral("early"), test::visitTranscript(QStringLiteral("bee eight")));
    drain();
    QueuedSession held = entry(queued.id);
    EXPECT_EQ(held.state, State::waiting);
    EXPECT_EQ(held.attempts, 0);
    EXPECT_EQ(held.detail, SessionWorker::engineStarting);

    model->setFallback(fakes::ModelReply("{}"));
    engine.setObjectName(QStringLiteral("ready")); // the engine says it is ready
    settle();
    // Only the spent attempt is checked, not how the visit ended: once the model replies, even
    // with "{}", the run counts.
    EXPECT_EQ(entry(queued.id).attempts, 1);
}

// A timeout is not taken for an engine that is still starting, though its text also says
// unreachable. If it were, each ready signal would send the visit through the transcription again.
TEST_F(SessionWorkerTest, AModelThatTimesOutSpendsAnAttemptLikeAnyFailure)
{
    crmHasDeal();
    QObject engine;
    makeWorker([&](QObject* context, std::function<void()> wake) {
        QObject::connect(&engine, &QObject::objectNameChanged, context, wake);
    });
    model->setFallback(fakes::ModelReply::timedOut());
    const QueuedSession queued = queueVisit(QStringLiteral("slow"), test::visitTranscript(QStringLiteral("bee eight")));
    drain();
    const QueuedSession failed = entry(queued.id);
    EXPECT_EQ(failed.state, State::failed);
    EXPECT_EQ(failed.attempts, 1);
    EXPECT_EQ(failed.detail, "Model unreachable: The request timed out.");

    // The engine saying it is ready changes nothing: the visit is not transcribed again.
    engine.setObjectName(QStringLiteral("ready"));
    settle();
    EXPECT_EQ(entry(queued.id).state, State::failed);
    EXPECT_EQ(entry(queued.id).attempts, 1);
    EXPECT_EQ(transcriber->calls().size(), 1u);
}

TEST_F(SessionWorkerTest, ARetryRepeatsOnlyTheWritesThatFailed)
{
    crmHasDeal();
    // The answers are used in turn: audio accepted, transcript refused, then transcript accepted
    // on the retry. A retry that sent the audio again would use up the third answer on it and show
    // two uploads.
    crm.script("POST", FakeHubSpot::files,
        { Answer::json(R"({"id": "audio-1"})", 201), FakeHubSpot::error(400, "Transcript refused"),
            Answer::json(R"({"id": "transcript-2"})", 201) });
    const QueuedSession queued = queueVisit(QStringLiteral("partial"));
    drain();
    EXPECT_EQ(entry(queued.id).state, State::failed);
    // What succeeded is kept on the queue entry, which is how the retry knows to skip the audio
    // and the check-in.
    EXPECT_EQ(entry(queued.id).filing.audioFileID, "audio-1");
    EXPECT_TRUE(entry(queued.id).filing.checkedIn);

    crm.clearRequests();
    worker->tryAgain(queued.id);
    settle();
    EXPECT_EQ(entry(queued.id).state, State::filed) << entry(queued.id).detail.value_or("-").toStdString();
    const auto uploads = crm.requests("POST", FakeHubSpot::files);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].body.contains("partial-transcript-"));
    const QJsonObject note = crm.requests("POST", FakeHubSpot::notes).at(0).json();
    // The first id comes from the failed run and the second from the retry, with the audio ahead
    // of the transcript.
    EXPECT_EQ(note["properties"].toObject()["hs_attachment_ids"].toString(), "audio-1;transcript-2");
    EXPECT_EQ(crm.count("PATCH", QStringLiteral("crm/v3/objects/deals/4242")), 1); // no second check-in
}

} // namespace
} // namespace kestrove

namespace kestrove {
namespace {

using State = QueuedSession::State;

// The same fixture under another suite name, for what concerns the drain as a whole: its reports,
// its wakes, its tidying and the actions on visits that need a person.
class DrainTest : public test::WorkerTest { };

TEST_F(DrainTest, ADrainReportsBeforeAndAfterEachVisitAndOnceAtTheEnd)
{
    crmHasDeal();
    queueVisit(QStringLiteral("first"));
    queueVisit(QStringLiteral("second"));
    // Set for this drain only, so that its summary can be read from stderr, and unset afterwards
    // because the environment is shared by later tests in the process.
    qputenv("KESTROVE_VERBOSE", "1");
    testing::internal::CaptureStderr();
    drain();
    const std::string log = testing::internal::GetCapturedStderr();
    qunsetenv("KESTROVE_VERBOSE");

    QStringList lines;
    for (const QueueStatus& status : statuses)
        lines << status.summary();
    // In order: the first visit claimed with the second waiting, the first done, the second
    // claimed with none waiting, the second done, and the closing report, which repeats the last
    // text.
    EXPECT_EQ(lines, (QStringList { "Filing, 1 waiting", "1 waiting", "Filing", "All filed", "All filed" }));
    EXPECT_EQ(filedReports.size(), 2u);
    // Each filed visit's three working files are tidied away at the end.
    EXPECT_NE(log.find("[summary] tidied 6 file(s), freed 0 MB\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("over the disk budget"), std::string::npos);
}

// The second wake comes while the first drain is under way. A drain of its own would show as a
// second ending, or as a second report or note.
TEST_F(DrainTest, TwoWakesStartOneDrain)
{
    crmHasDeal();
    queueVisit(QStringLiteral("once"));
    makeWorker();
    int ended = 0;
    QObject::connect(worker.get(), &SessionWorker::drainEnded, [&] { ++ended; });
    worker->wake();
    worker->wake();
    settle();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(filedReports.size(), 1u);
    EXPECT_EQ(crm.count("POST", fakes::FakeHubSpot::notes), 1);
}

// The second wake comes when the running drain has already looked for visits and found none. Were
// it dropped because a drain is running, the visit would sit there until some later wake.
TEST_F(DrainTest, AVisitWokenForDuringTheLastStepsIsStillDrained)
{
    crmHasDeal();
    makeWorker();
    worker->wake();
    // With nothing to claim, the drain is tidying the disk on the background pool, nearly always still
    // (a sweep that is done before it is awaited ends the drain at once; the visit is filed then too).
    const QueuedSession late = queueVisit(QStringLiteral("late"));
    worker->wake();
    settle();
    EXPECT_EQ(entry(late.id).state, State::filed);
}

TEST_F(DrainTest, AnEmptyDrainForgetsOldFiledVisitsAndReportsOnce)
{
    QueuedSession old;
    old.id = QUuid::createUuid();
    old.recordingURL = QUrl::fromLocalFile(QDir(recordings).filePath("old.m4a"));
    old.recordedAt = QDateTime::currentDateTimeUtc().addDays(-8);
    old.state = State::filed;
    old.dealID = QStringLiteral("1");
    // A copy that differs only in id and age, so age alone decides: eight days is past the limit
    // and six days is within it.
    QueuedSession recent = old;
    recent.id = QUuid::createUuid();
    recent.recordedAt = QDateTime::currentDateTimeUtc().addDays(-6);
    queue->add(old);
    queue->add(recent);
    drain();
    ASSERT_EQ(queue->all().size(), 1u);
    EXPECT_EQ(queue->all()[0].id, recent.id);
    // No visit is claimed, so the closing report is the only one; the two visits of the first
    // drain test give five.
    EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(DrainTest, AssigningADealGivesAVisitOutOfAttemptsItsTriesOnTheDeal)
{
    // The name does not carry B8FNSA, the reference this visit speaks, so a filing on 777 must
    // come from the assignment.
    crmHasDeal(QStringLiteral("777"), QStringLiteral("ZZ9ZZZ - Kim"));
    // queueVisit() prepares the recording and its transcript. The entry is then swapped for one
    // with the same id that has already failed three times.
    QueuedSession spent = queueVisit(QStringLiteral("spent"));
    queue->discard(spent.id);
    spent.state = State::failed;
    spent.attempts = 3;
    spent.detail = QStringLiteral("No deal in HubSpot matches B8FNSA.");
    queue->add(spent);
    makeWorker();
    worker->assign(HubSpotDeal(QStringLiteral("777"), QStringLiteral("ZZ9ZZZ - Kim"), std::nullopt, std::nullopt, false,
                       std::nullopt, std::nullopt, std::nullopt),
        spent.id);
    settle();
    EXPECT_EQ(entry(spent.id).state, State::filed);
    EXPECT_EQ(filedReports.at(0).second.deal.id(), "777");
    EXPECT_EQ(worker->filedDealIDs(), QSet<QString> { "777" });
}

// The entries are put in by hand with no wake after them, so the first checks see the states just
// as they were set.
TEST_F(DrainTest, TheSheetOfVisitsNeedingAPersonAndItsActions)
{
    makeWorker();
    QueuedSession needsDeal;
    needsDeal.id = QUuid::createUuid();
    needsDeal.recordingURL = QUrl::fromLocalFile(QDir(recordings).filePath("a.m4a"));
    needsDeal.recordedAt = QDateTime::currentDateTimeUtc();
    needsDeal.state = State::needsConfirmation;
    QueuedSession failed = needsDeal;
    failed.id = QUuid::createUuid();
    failed.state = State::failed;
    failed.attempts = 3;
    QueuedSession filed = needsDeal;
    filed.id = QUuid::createUuid();
    filed.state = State::filed;
    filed.dealID = QStringLiteral("9");
    QueuedSession filedToo = filed;
    filedToo.id = QUuid::createUuid();
    QueuedSession filedNoDeal = filed;
    filedNoDeal.id = QUuid::createUuid();
    filedNoDeal.dealID.reset();
    for (const QueuedSession& s : { needsDeal, failed, filed, filedToo, filedNoDeal })
        queue->add(s);

    // The visit that needs confirmation and the failed one count as unplaced; the three filed ones
    // do not.
    EXPECT_EQ(worker->unplaced().size(), 2u);
    // Two filed visits share deal 9 and the third has no deal, so the set holds a single id.
    EXPECT_EQ(worker->filedDealIDs(), QSet<QString> { "9" });
    EXPECT_EQ(worker->status(), (QueueStatus { 0, false, 1, 1 }));

    // Discarding keeps the recording; the drain it wakes finds the missing recording a failure.
    worker->discard(needsDeal.id);
    settle();
    EXPECT_EQ(worker->unplaced().size(), 1u);
    worker->tryAgain(failed.id);
    settle();
    EXPECT_EQ(entry(failed.id).state, State::failed); // its recording does not exist
    // Three attempts have become one: tryAgain() starts the count over, and the new run spends the
    // first.
    EXPECT_EQ(entry(failed.id).attempts, 1);
}

} // namespace
} // namespace kestrove
