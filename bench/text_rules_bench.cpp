// The note writer's text rules on the longest inputs a visit gives them: a two-hour transcript
// (thousands of figures, money talk, units) and a long write-up (long lines of miles, a sentence
// listing thousands of figures, a model answer full of reasoning blocks, the note's HTML). Each
// rule is timed alone, on one processor; target: every rule under 0.1 s.
//
// text_rules_bench [--runs 3]

#include "bench_report.h"
#include "intelligence/language_model.h"
#include "notes/grounding_rules.h"
#include "notes/session_summary.h"
#include "notes/vas_outcome_pass.h"
#include "notes/write_up_cleanup.h"
#include "pipeline/session_processor.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace kestrove;

// A figure of the rep's shorthand ("18.5") that changes from line to line.
QString shorthand(int i, int salt)
{
    const int tenths = 100 + (i * 37 + salt * 53) % 800;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

// The figures of the long write-up's list, some of them said in the transcript too.
QString listedPrice(int i)
{
    return QString::number(100000 + i * 7);
}
QString listedTrade(int i)
{
    return QString::number(200000 + i * 11);
}

// Two hours of showroom talk, a line every five seconds, in the transcript's own form.
QString twoHourTranscript()
{
    const QStringList says {
        QStringLiteral("They'd give you %1 for it if the trade is clean, and the price is %2 drive away."),
        QStringLiteral("It's done 120,000 km on the clock, %3 all up, and the rate is %1 over %2 years."),
        QStringLiteral("My wife wants the Hilux, I'd trade my Corolla in, what do you reckon it's worth, %1?"),
        QStringLiteral("The repayments come to %1 a week, with a deposit of %2 up front if you want to go ahead."),
        QStringLiteral("Yeah no worries, it's priced at %4 drive away. And they'd give you %5 for the trade."),
        QStringLiteral("Call me on oh four one two, three four five, six seven eight, any time after %1."),
        QStringLiteral("The tint is %1 and the mats are %2, the service plan is about %1 all up (laughs)."),
        QStringLiteral("I reckon it's worth %1 but they only offered %2 on it, so we'll have a think at home."),
    };
    QString text;
    for (int i = 0; i < 2 * 60 * 60 / 5; ++i) {
        const int seconds = i * 5;
        text += QStringLiteral("[%1:%2:%3] ")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        text += QString(says[i % says.size()])
                    .replace(QLatin1String("%1"), shorthand(i, 1))
                    .replace(QLatin1String("%2"), shorthand(i, 2))
                    .replace(QLatin1String("%3"), QString::number(70000 + i))
                    .replace(QLatin1String("%4"), listedPrice(i))
                    .replace(QLatin1String("%5"), listedTrade(i))
            + QLatin1Char('\n');
    }
    return text;
}

// A long write-up: thousands of short lines, a line that keeps saying miles nobody said, a
// sentence that lists thousands of figures with their roles (some heard in the transcript), a
// paragraph said twice; and the model's answer around it, with a reasoning block before every line.
QString longWriteUp()
{
    QStringList lines { QStringLiteral("Still deciding"), QString(), QStringLiteral("The visit") };
    for (int i = 0; i < 3000; ++i) {
        lines << QStringLiteral("- Jo asked about the %1,900 Hilux, a %2,500 trade and %3,000 km on the clock.")
                     .arg(20 + i % 30)
                     .arg(10 + i % 20)
                     .arg(100 + i);
    }
    QString miles;
    for (int i = 0; i < 4000; ++i)
        miles += QStringLiteral("about %1 miles, ").arg(60000 + i);
    lines << QStringLiteral("Objections") << miles + QStringLiteral("US$500 or £300 at 7.5 percent. That was all.");
    QString figures = QStringLiteral("Figures talked about");
    for (int i = 0; i < 1500; ++i)
        figures += QStringLiteral(" and the price of %1 or a trade of %2").arg(listedPrice(i), listedTrade(i));
    lines << figures + QLatin1Char('.');
    const QString repeated = QStringLiteral("They want to talk it over at home and will ring back on Saturday morning.");
    lines << QStringLiteral("Where it stands") << repeated << repeated << QStringLiteral("What to do next") << repeated;
    return lines.join(QLatin1Char('\n'));
}

QString modelAnswer(const QString& writeUp)
{
    QString answer;
    for (const QString& line : writeUp.split(QLatin1Char('\n')))
        answer += QStringLiteral("<think>The figures {must} match.</think>") + line + QLatin1Char('\n');
    return answer + QStringLiteral("{\"outcome\": \"Still deciding\", \"write_up\": \"Jo drove the Hilux.\"}");
}

struct Rule {
    QString name;
    std::function<qsizetype()> run; // gives a size, so that nothing is optimised away
};

} // namespace

int main(int argc, char** argv)
{
    bench::useProcessors(1);
    QCoreApplication application(argc, argv);
    const int runs = bench::option(argc, argv, "--runs", 3);

    const QString transcript = twoHourTranscript();
    const QString writeUp = longWriteUp();
    const QString answer = modelAnswer(writeUp);
    SessionSummary record;
    record.outcome = QStringLiteral("Still deciding");
    record.narrative = writeUp;
    record.budgetSignals = QStringList { QStringLiteral("$22,900 drive away") };
    record.addOns = QStringList { QStringLiteral("Tint: declined"), QStringLiteral("Mats: taken") };
    const QString note = record.noteHTML();
    const QSet<QString> spoken = GroundingRules::groundedNumbers(transcript);
    const QStringList products { QStringLiteral("Tint"), QStringLiteral("Service plan") };

    qlonglong figures = 0;
    for (auto it = QRegularExpression(QStringLiteral("\\b\\d{1,2}\\.\\d\\b")).globalMatch(transcript); it.hasNext(); it.next())
        ++figures;
    std::fprintf(stderr,
        "text rules: transcript of %lld characters with %lld shorthand figures; write-up of %lld characters; "
        "answer of %lld; note of %lld; medians of %d runs on 1 processor\n",
        qlonglong(transcript.size()), figures,
        qlonglong(writeUp.size()), qlonglong(answer.size()), qlonglong(note.size()), runs);

    const QString onTranscript = QStringLiteral(" (two-hour transcript)");
    const QString onWriteUp = QStringLiteral(" (long write-up)");
    const std::vector<Rule> rules {
        { "dealer shorthand" + onTranscript, [&] { return WriteUpCleanUp::expandingDealerShorthand(transcript).size(); } },
        { "text for matching" + onTranscript, [&] { return WriteUpCleanUp::forMatching(transcript).size(); } },
        { "own trade mentioned" + onTranscript, [&] { return qsizetype(WriteUpCleanUp::mentionsOwnTrade(transcript)); } },
        { "paperwork grounded" + onTranscript,
            [&] { return WriteUpCleanUp::grounded(QStringLiteral("Paperwork started"), transcript)->size(); } },
        { "grounded numbers" + onTranscript, [&] { return qsizetype(GroundingRules::groundedNumbers(transcript).size()); } },
        { "figure roles" + onTranscript, [&] { return qsizetype(GroundingRules::figureRoles(transcript).size()); } },
        { "products mentioned" + onTranscript,
            [&] { return qsizetype(VasOutcomePass::vasMentions(transcript, products).size()); } },
        { "outcome line first" + onWriteUp,
            [&] { return WriteUpCleanUp::leading(writeUp, QStringLiteral("Deposit taken"))->size(); } },
        { "facts spliced in" + onWriteUp, [&] { return WriteUpCleanUp::splicingFacts(writeUp, record)->size(); } },
        { "units sanitised" + onWriteUp, [&] { return WriteUpCleanUp::sanitisingUnits(writeUp, transcript).size(); } },
        { "repeats dropped" + onWriteUp, [&] { return WriteUpCleanUp::withoutRepeats(writeUp).size(); } },
        { "figure roles checked" + onWriteUp,
            [&] { return GroundingRules::checkingFigureRoles(writeUp, transcript).size(); } },
        { "unsaid commitments cut" + onWriteUp,
            [&] { return GroundingRules::cuttingUnsaidCommitments(writeUp, transcript).size(); } },
        { "ungrounded sentences cut" + onWriteUp,
            [&] { return GroundingRules::removingUngroundedSentences(writeUp, spoken).size(); } },
        { "ungrounded record items dropped" + onWriteUp,
            [&] { return GroundingRules::discardingUngrounded(record, transcript).narrative->size(); } },
        { "reasoning taken out" + onWriteUp, [&] { return LanguageModel::withoutThinking(answer).size(); } },
        { "first JSON object" + onWriteUp, [&] { return LanguageModel::firstJSONObject(answer)->size(); } },
        { "note as plain text" + onWriteUp, [&] { return SessionProcessor::readable(note).size(); } },
    };

    constexpr double target = 0.1;
    volatile qsizetype sink = 0;
    for (const Rule& rule : rules) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(bench::seconds([&] { sink = sink + rule.run(); }));
        const double taken = bench::median(times);
        bench::row("text rule, " + rule.name, QString::number(taken, 'f', 3) + QStringLiteral(" s"),
            QStringLiteral("< 0.1 s"), taken < target);
    }
    return 0;
}
