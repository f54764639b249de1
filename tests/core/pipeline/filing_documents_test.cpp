#include "pipeline/disposition.h"
#include "pipeline/session_processor.h"
#include "pipeline/session_stage.h"

#include "../hubspot/crm_test_support.h"
#include "../notes/notes_test_support.h"
#include "notes/text_characters.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Line = QueuedSession::WorksheetLine;

const QString confirmed = QStringLiteral("<p><em>Confirmed by the rep at the end of the visit. Everything below this "
                                         "line was written from the recording.</em></p><hr>");

TEST(SessionStage, LabelsCutThePercentage)
{
    EXPECT_EQ(SessionStage::transcribing(0.456).label(), "Transcribing — 45%");
    EXPECT_EQ(SessionStage::transcribing(0.999).label(), "Transcribing — 99%");
    EXPECT_EQ(SessionStage::transcribing(1.0).label(), "Transcribing — 100%");
    EXPECT_EQ(SessionStage::transcribing(0).label(), "Transcribing — 0%");
    EXPECT_EQ(SessionStage::of(SessionStage::Kind::analysing).label(), "Looking for dead air");
    EXPECT_EQ(SessionStage::of(SessionStage::Kind::reading).label(), "Finding the deal number");
    EXPECT_EQ(SessionStage::of(SessionStage::Kind::done).label(), "Done");
    EXPECT_EQ(SessionStage::transcribing(0.5), SessionStage::transcribing(0.5));
    EXPECT_NE(SessionStage::transcribing(0.5), SessionStage::transcribing(0.25));
}

TEST(NoteOpening, HoldsOnlyWhatTheRepConfirmed)
{
    EXPECT_EQ(SessionProcessor::opening(std::nullopt, std::nullopt), "");
    EXPECT_EQ(SessionProcessor::opening(QStringLiteral(" \n\t "), std::vector<Line> { Line { "Tint", 0, false } }), "");
    EXPECT_EQ(SessionProcessor::opening(QStringLiteral("\n Full tank \n"), std::nullopt),
        "<p><strong>Sales promise</strong><br>Full tank</p>" + confirmed);
    EXPECT_EQ(SessionProcessor::opening(std::nullopt,
                  std::vector<Line> { Line { "Tint", -350, true }, Line { "Mats", 0, false }, Line { "GAP cover", 1200, false } }),
        "<p><strong>Agreed on the worksheet</strong></p><ul><li>$350 tint</li><li>$1,200 GAP cover</li></ul>" + confirmed);
}

TEST(NoteOpening, EscapesThePromiseAndTheLines)
{
    EXPECT_EQ(SessionProcessor::opening(QStringLiteral("Tint & mats <free>\n\"today\""),
                  std::vector<Line> { Line { "R&D <x>", 10, false } }),
        "<p><strong>Sales promise</strong><br>Tint &amp; mats &lt;free&gt;<br>\"today\"</p>"
        "<p><strong>Agreed on the worksheet</strong></p><ul><li>$10 R&amp;D &lt;x&gt;</li></ul>"
            + confirmed);
}

TEST(NoteText, ReadsAWholeNoteAsPlainText)
{
    const QString note = SessionProcessor::opening(QStringLiteral("Free tint"), std::vector<Line> { Line { "Mats", 99, false } })
        + "<p><strong>Showroom visit — Ana &amp; Raj</strong></p><p>Test drove the &lt;white&gt; one.</p>"
          "<p><strong>Needs</strong></p><ul><li>Tow bar</li><li>7 seats</li></ul>"
          "<p><em>Recorded and filed by Kestrove. Audio and full transcript attached.</em></p>";
    EXPECT_EQ(SessionProcessor::readable(note),
        "Sales promise\nFree tint\n\n"
        "Agreed on the worksheet\n\n  - $99 mats\n\n"
        "Confirmed by the rep at the end of the visit. Everything below this line was written from the recording.\n\n"
        "———\n\n"
        "Showroom visit — Ana & Raj\n\nTest drove the <white> one.\n\n"
        "Needs\n\n  - Tow bar\n  - 7 seats\n\n"
        "Recorded and filed by Kestrove. Audio and full transcript attached.\n");
}

TEST(NoteText, FollowsItsRulesInOrder)
{
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        { "<p>Para</p><ul><li>Item</li></ul>", "Para\n\n  - Item\n" },
        { "&amp;lt;", "<\n" }, // entities after tags: an escaped "&" then "lt;" ends as "<"
        { "a\n\n\n\n\nb", "a\n\nb\n" },
        { "a <b unclosed", "a <b unclosed\n" },
        { "x<br/>y<br>z", "x\ny\nz\n" },
        { "&quot;hi&#39;", "\"hi'\n" },
        { "", "\n" },
        { "<p> </p>", "\n" },
        { "<p>a<</p>b>c<x", "ac<x\n" }, // each tag runs from a "<" to the first ">" after it
        { "&amp;lt;<b>x</b>\n\n\n\n\ny\n\n", "<x\n\ny\n" },
        { "a<br>\n<br>\n\nb<hr><li>c</li></ul>", "a\n\nb\n———\n\n  - c\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionProcessor::readable(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

} // namespace
} // namespace kestrove

namespace kestrove {
namespace {

// A processed visit whose files are small texts in the test's data root.
class ProcessedVisit : public test::CrmTest {
protected:
    QString root = test::dataRoot();
    QString archiveRoot = QDir(root).filePath(QStringLiteral("Archive"));

    ProcessedSession visit(const QString& name)
    {
        ProcessedSession session;
        session.rawURL = write(name + ".m4a", "audio of " + name.toUtf8());
        session.trimmedURL = write(name + "-trimmed.m4a", "trimmed " + name.toUtf8());
        session.transcriptURL = write(name + "-transcript.txt", "[00:00:00] Deal B8FNSA.");
        session.summary.customerNames = QStringList { QStringLiteral("Heard Name") };
        session.summary.outcome = QStringLiteral("Going away to think");
        session.summary.narrative = QStringLiteral("Drove the Hilux.");
        return session;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(root).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static HubSpotDeal deal(const QString& name)
    {
        return HubSpotDeal(QStringLiteral("4242"), name, std::nullopt, std::nullopt, false, std::nullopt,
            HubSpotDeal::Vehicle(QStringLiteral(" Toyota "), QStringLiteral("Hilux SR5"), QStringLiteral("2019"),
                std::nullopt, std::nullopt, std::nullopt, std::nullopt),
            std::nullopt);
    }

    QStringList folders() const { return QDir(archiveRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // Two recordings made in the same minute (made again if a minute turned between them).
    std::pair<ProcessedSession, ProcessedSession> sameMinute()
    {
        const auto minute = [](const ProcessedSession& s) { return QFileInfo(s.rawURL).birthTime().toString("yyyyMMddHHmm"); };
        ProcessedSession first = visit("first");
        ProcessedSession second = visit("second");
        while (minute(first) != minute(second)) {
            QFile::remove(first.rawURL);
            QFile::remove(second.rawURL);
            first = visit("first");
            second = visit("second");
        }
        return { first, second };
    }
};

TEST_F(ProcessedVisit, TheArchiveFolderHoldsTheRecordingTheTranscriptAndAWriteUp)
{
    const ProcessedSession session = visit("v1");
    const QString folder = SessionProcessor::archive(session, deal("b8fnsa - Jo Citizen "), session.summary, archiveRoot);
    const QString stamp = QFileInfo(session.rawURL).birthTime().toLocalTime().toString("yyyy-MM-dd HHmm");
    EXPECT_EQ(QDir(folder).dirName(), stamp + " B8FNSA Jo Citizen");
    EXPECT_EQ(test::readFile(folder + "/recording.m4a"), "audio of v1");
    EXPECT_EQ(test::readFile(folder + "/transcript.txt"), "[00:00:00] Deal B8FNSA.");
    EXPECT_EQ(test::readFile(folder + "/write-up.txt"), "Going away to think\n\nDrove the Hilux.");

    SessionSummary nothing;
    const QString bare = SessionProcessor::archive(visit("v2"), std::nullopt, nothing, archiveRoot);
    EXPECT_EQ(QDir(bare).dirName(), stamp);
    EXPECT_EQ(test::readFile(bare + "/write-up.txt"), "(no write-up was produced for this session)");
    EXPECT_EQ(QDir(SessionProcessor::archive(visit("v3"), deal("B8FNSA"), nothing, archiveRoot)).dirName(), stamp + " B8FNSA");
}

TEST_F(ProcessedVisit, ANameFromTheCrmMakesOneFolderDirectlyInsideTheArchive)
{
    const ProcessedSession session = visit("v1");
    const QString folder = SessionProcessor::archive(session, deal("../../x - a/b\x01\n"), session.summary, archiveRoot);
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(archiveRoot).absolutePath());
    ASSERT_EQ(folders().size(), 1);
    EXPECT_TRUE(folders()[0].endsWith(" ..-..-X a-b")) << folders()[0].toStdString();
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { "Archive" });
}

TEST_F(ProcessedVisit, TwoVisitsOfTheSameNameNeverShareAFolderButOneVisitKeepsItsOwn)
{
    const auto [first, second] = sameMinute();
    // Same minute, same deal: the later visit gets its own folder.
    const QString one = SessionProcessor::archive(first, deal("B8FNSA - Jo"), first.summary, archiveRoot);
    const QString two = SessionProcessor::archive(second, deal("B8FNSA - Jo"), second.summary, archiveRoot);
    EXPECT_EQ(two, one + " (2)");
    EXPECT_EQ(test::readFile(one + "/recording.m4a"), "audio of first");
    EXPECT_EQ(test::readFile(two + "/recording.m4a"), "audio of second");
    // Archived again, each visit goes back to its own folder.
    EXPECT_EQ(SessionProcessor::archive(second, deal("B8FNSA - Jo"), second.summary, archiveRoot), two);
    EXPECT_EQ(SessionProcessor::archive(first, deal("B8FNSA - Jo"), first.summary, archiveRoot), one);
    EXPECT_EQ(folders().size(), 2);
}

TEST_F(ProcessedVisit, ALongNameIsCutToWhatAFolderNameTakesBetweenTwoCharacters)
{
    // 80 names of 9 bytes in UTF-8 each, every "e" carrying its accent as a mark of its own.
    const QString customer = QStringLiteral("Zoe\u0301 Li ").repeated(80).trimmed();
    const QString full = "B8FNSA " + customer;
    const auto [first, second] = sameMinute();
    const QString one = SessionProcessor::archive(first, deal("B8FNSA - " + customer), first.summary, archiveRoot);
    const QString two = SessionProcessor::archive(second, deal("B8FNSA - " + customer), second.summary, archiveRoot);
    EXPECT_EQ(test::readFile(one + "/recording.m4a"), "audio of first");
    EXPECT_EQ(test::readFile(two + "/recording.m4a"), "audio of second");

    for (const QString& folder : { one, two }) {
        QString name = QDir(folder).dirName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_GE(name.toUtf8().size(), 255 - 4);
        if (folder == two) {
            ASSERT_TRUE(name.endsWith(" (2)"));
            name.chop(4);
        }
        const QString stamp = QFileInfo(first.rawURL).birthTime().toLocalTime().toString("yyyy-MM-dd HHmm ");
        ASSERT_TRUE(name.startsWith(stamp));
        const QString kept = name.mid(stamp.size());
        EXPECT_TRUE(full.startsWith(kept));
        EXPECT_TRUE(TextCharacters::boundaries(full).contains(kept.size())) << "cut inside a character";
        EXPECT_FALSE(kept.endsWith(u' '));
    }
}

TEST_F(ProcessedVisit, AnArchiveThatCannotBeMadeIsLogged)
{
    const QString blocked = write("blocked", "a file where the archive should be");
    test::CapturedLog log;
    test::await(SessionProcessor::archiveQuietly(visit("v1"), deal("B8FNSA - Jo"), blocked));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("not archived: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("the archive folder could not be made")) << lines[0].toStdString();
}

TEST_F(ProcessedVisit, AWriteUpGoesToDownloadsWhenTheWorkingFolderCannotTakeIt)
{
    SessionSummary summary;
    const QString blocked = write("blocked", "a file where the folder should be");
    const auto written = SessionProcessor::saveWriteUp(summary, "v1", blocked, true);
    ASSERT_TRUE(written);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    EXPECT_EQ(*written, QDir(downloads).filePath("Kestrove/v1-writeup.txt"));
    EXPECT_EQ(test::readFile(*written), SessionProcessor::readable(summary.noteHTML()).toUtf8());
    QFile::remove(*written);

    const auto working = SessionProcessor::saveWriteUp(summary, "v2", QDir(root).filePath("Processed"), false);
    ASSERT_TRUE(working);
    EXPECT_EQ(*working, QDir(root).filePath("Processed/v2-writeup.txt"));
    EXPECT_FALSE(SessionProcessor::saveWriteUp(summary, "v3", blocked, false));
}

TEST_F(ProcessedVisit, FilingOnAKnownDealReportsItsStagesAndSurvivesAFailedPropertyWrite)
{
    crm.script("PATCH", fakes::FakeHubSpot::deal, fakes::FakeHubSpot::error(400, "Property refused"));
    std::vector<SessionStage> stages;
    const ProcessedSession session = visit("v1");
    const FiledSession filed = test::await(SessionProcessor::file(session, deal("B8FNSA - Jo Citizen"), client(),
        QStringLiteral("Sam"), QStringLiteral("Full tank"), std::nullopt, std::nullopt, QueuedSession::Outcome::sold,
        [&](SessionStage stage) { stages.push_back(stage); }));
    using Kind = SessionStage::Kind;
    EXPECT_EQ(stages,
        (std::vector<SessionStage> { SessionStage::of(Kind::uploadingAudio), SessionStage::of(Kind::uploadingTranscript),
            SessionStage::of(Kind::writingNote), SessionStage::of(Kind::done) }));
    EXPECT_EQ(filed.summary.customerNames, QStringList { "Jo Citizen" });
    EXPECT_EQ(filed.summary.vehicleOfInterest, "2019 Toyota Hilux SR5");
    const auto note = crm.requests("POST", fakes::FakeHubSpot::notes).at(0).json()["properties"].toObject();
    EXPECT_EQ(note["hs_attachment_ids"].toString(), filed.audioFileID + ";" + filed.transcriptFileID);
    EXPECT_TRUE(note["hs_note_body"].toString().startsWith("<p><strong>Sales promise</strong><br>Full tank</p>"));
    const QJsonObject written = crm.requests("PATCH", fakes::FakeHubSpot::deal).at(0).json()["properties"].toObject();
    EXPECT_EQ(written["marketplace___follow_up_disposition"].toString(), "Deposit paid");
    EXPECT_EQ(written["sales_promise_"].toString(), "true");
}

TEST(FiledRecord, SaysTheOutcomeTheRepChoseAndTheNoteWritersOnlyWhereTheRepChoseNone)
{
    using Outcome = QueuedSession::Outcome;
    struct Case {
        std::optional<Outcome> rep;
        std::optional<QString> model;
        std::optional<QString> narrative;
        std::optional<QString> outcome; // as filed
        std::optional<QString> filedNarrative;
        QString disposition;
    };
    const QString drove = QStringLiteral("Jo drove the Hilux and liked it.");
    const std::vector<Case> cases {
        { std::nullopt, "Sold", "Sold\n\n" + drove, "Sold", "Sold\n\n" + drove, "Deposit not paid follow up required" },
        { std::nullopt, std::nullopt, drove, std::nullopt, drove, "Deposit not paid follow up required" },
        { Outcome::sold, "Still deciding", "Still deciding\n\n" + drove, "Sold", "Sold\n\n" + drove, "Deposit paid" },
        { Outcome::deciding, "Sold", "Sold\n\n" + drove, "Still deciding", "Still deciding\n\n" + drove,
            "TD done, customer needs time to decide" },
        { Outcome::noDeal, "Sold", "sold \n" + drove, "No deal", "No deal\n" + drove,
            "Deposit not paid follow up required" },
        // An outcome line of five words or more, which the note writer put before the write-up.
        { Outcome::noDeal, "They will think about it", "They will think about it\n\n" + drove, "No deal",
            "No deal\n\n" + drove, "Deposit not paid follow up required" },
        // A write-up that opens with no outcome line gets the rep's.
        { Outcome::sold, std::nullopt, drove, "Sold", "Sold\n\n" + drove, "Deposit paid" },
        { Outcome::deciding, "Sold", std::nullopt, "Still deciding", std::nullopt, "TD done, customer needs time to decide" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.rep ? c.rep->text() : QStringLiteral("none")).toStdString() + " over "
            + c.model.value_or("none").toStdString());
        SessionSummary written;
        written.vehicleOfInterest = QStringLiteral("Hilux");
        written.outcome = c.model;
        written.narrative = c.narrative;
        const SessionSummary told = SessionProcessor::withRepsOutcome(written, c.rep);
        EXPECT_EQ(told.outcome, c.outcome);
        EXPECT_EQ(told.narrative, c.filedNarrative);
        const QString html = told.noteHTML();
        if (c.outcome) {
            EXPECT_TRUE(html.contains("<li>Outcome: " + *c.outcome + "</li>")) << html.toStdString();
        }
        const QJsonObject properties = Disposition { told, std::nullopt, c.rep }.properties();
        EXPECT_EQ(properties["marketplace___follow_up_disposition"].toString(), c.disposition);
        EXPECT_EQ(properties["test_drive_notes"].toVariant(), c.filedNarrative ? QVariant(*c.filedNarrative) : QVariant());
    }
}

TEST(FiledRecord, NamesTheDealsCustomerAndTheCarBuiltOrTheDeals)
{
    SessionSummary heard;
    heard.customerNames = QStringList { "Heard" };
    heard.vehicleOfInterest = QStringLiteral("a ute");
    const auto deal = [](const QString& name, std::optional<QString> make) {
        return HubSpotDeal(QStringLiteral("1"), name, std::nullopt, std::nullopt, false, std::nullopt,
            HubSpotDeal::Vehicle(make, std::nullopt, QStringLiteral(" "), std::nullopt, std::nullopt, std::nullopt, std::nullopt),
            std::nullopt);
    };
    const SessionSummary built = SessionProcessor::asFiled(heard, deal("B8FNSA - Jo ", QStringLiteral("Mazda")), QStringLiteral(" \tCX-5 "));
    EXPECT_EQ(built.customerNames, QStringList { "Jo" });
    EXPECT_EQ(built.vehicleOfInterest, "CX-5");
    EXPECT_EQ(SessionProcessor::asFiled(heard, deal("B8FNSA", QStringLiteral("Mazda")), QStringLiteral("  ")).vehicleOfInterest, "Mazda");
    const SessionSummary kept = SessionProcessor::asFiled(heard, deal("B8FNSA -  ", std::nullopt), std::nullopt);
    EXPECT_EQ(kept.customerNames, QStringList { "Heard" });
    EXPECT_EQ(kept.vehicleOfInterest, "a ute");
}

} // namespace
} // namespace kestrove
