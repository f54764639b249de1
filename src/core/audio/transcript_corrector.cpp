#include "audio/transcript_corrector.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace kestrove {
namespace {

constexpr int kReach = 2;

// The model's reply: {"is_car": true or false}; absent means no answer.
struct CarAnswer {
    std::optional<bool> isCar;

    static CarAnswer fromJson(const QJsonObject& object)
    {
        const QJsonValue value = object.value(QStringLiteral("is_car"));
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isBool())
            throw std::invalid_argument("is_car is not true or false");
        return { value.toBool() };
    }
};

const QString& systemText()
{
    static const QString text = QStringList {
        QStringLiteral("You are reading one line from a conversation recorded in a car dealership. Speech recognition "
                       "often mishears a car's name as an everyday word."),
        QStringLiteral("Say which the highlighted word means here."),
        QStringLiteral("Answer from what the sentence is about. Talk of trading it in, valuing it, its mileage, its "
                       "age, its price, driving it or bringing it down to the dealership means a car. Talk of seeing, "
                       "reversing, screens, clarity, or something fitted to a car means the object."),
        QStringLiteral("Reply with JSON only: {\"is_car\": true or false}"),
    }.join(QStringLiteral("\n\n"));
    return text;
}

QString userText(const TranscriptCorrector::Confusion& confusion, const QString& context)
{
    return QStringLiteral("Highlighted word: \"%1\"\nDoes it mean %2?\n\nThe conversation:\n\n%3")
        .arg(confusion.heard, confusion.question, context);
}

bool isLetterAt(const QString& text, qsizetype index)
{
    return index >= 0 && index < text.size() && text.at(index).isLetter();
}

// Runs on its own copy of the corrector, so the caller's may go away while questions are asked.
QCoro::Task<TranscriptCorrector::Result> correct(TranscriptCorrector corrector, Transcript transcript)
{
    int corrections = 0;
    std::vector<TranscriptSegment>& segments = transcript.segments;

    // Plain fixes: each at most once per line, each acting on the line as the ones before left it.
    for (TranscriptSegment& segment : segments) {
        for (const TranscriptCorrector::PlainFix& fix : TranscriptCorrector::plainFixes()) {
            const qsizetype at = TranscriptCorrector::findWhole(fix.heard, segment.text);
            if (at < 0)
                continue;
            segment.text.replace(at, fix.heard.size(), fix.meant);
            ++corrections;
        }
    }

    // Confusions: tested against the line as this pass found it, asked about with the lines
    // around it as they are by then.
    QString snapshot;
    QString context;
    std::optional<bool> isCar;
    for (size_t index = 0; index < segments.size(); ++index) {
        snapshot = segments[index].text;
        for (const TranscriptCorrector::Confusion& confusion : TranscriptCorrector::confusions()) {
            if (TranscriptCorrector::findWhole(confusion.heard, snapshot) < 0)
                continue;
            context = TranscriptCorrector::context(int(index), segments, kReach);
            if (!TranscriptCorrector::looksAutomotive(context) || corrections >= corrector.maximumCorrections)
                continue;
            isCar.reset();
            try {
                const CarAnswer answer = co_await corrector.model->decodeJSON<CarAnswer>(systemText(), userText(confusion, context));
                isCar = answer.isCar;
            } catch (...) {
                // A question that fails is a no.
            }
            if (isCar != true)
                continue;
            segments[index].text = TranscriptCorrector::replacing(confusion.heard, confusion.meant, segments[index].text);
            ++corrections;
        }
    }
    co_return TranscriptCorrector::Result { std::move(transcript), corrections };
}

} // namespace

const std::vector<TranscriptCorrector::PlainFix>& TranscriptCorrector::plainFixes()
{
    static const std::vector<PlainFix> fixes {
        { QStringLiteral("TNT protection"), QStringLiteral("interior protection") },
        { QStringLiteral("T&T protection"), QStringLiteral("interior protection") },
        { QStringLiteral("tea and tea protection"), QStringLiteral("interior protection") },
        { QStringLiteral("monster traded in"), QStringLiteral("wants to trade it in") },
        { QStringLiteral("monster trade in"), QStringLiteral("wants to trade it in") },
        { QStringLiteral("toys for towing"), QStringLiteral("tows") },
        { QStringLiteral("tows at box"), QStringLiteral("tows a box") },
        { QStringLiteral("toes a box"), QStringLiteral("tows a box") },
        { QStringLiteral("part exchange the camera"), QStringLiteral("part exchange the Camry") },
        { QStringLiteral("window tent"), QStringLiteral("window tint") },
        { QStringLiteral("ceramic tent"), QStringLiteral("ceramic tint") },
        { QStringLiteral("the tent done"), QStringLiteral("the tint done") },
        { QStringLiteral("get the tent"), QStringLiteral("get the tint") },
        { QStringLiteral("tent before"), QStringLiteral("tint before") },
        { QStringLiteral("tent and the"), QStringLiteral("tint and the") },
        { QStringLiteral("tented"), QStringLiteral("tinted") },
        { QStringLiteral("up to cans"), QStringLiteral("up to Cairns") },
        { QStringLiteral("to cans for"), QStringLiteral("to Cairns for") },
        { QStringLiteral("to cannes"), QStringLiteral("to Cairns") },
        { QStringLiteral("up to cannes"), QStringLiteral("up to Cairns") },
        { QStringLiteral("driving to cannes"), QStringLiteral("driving to Cairns") },
        { QStringLiteral("tenting"), QStringLiteral("tinting") },
    };
    return fixes;
}

const std::vector<TranscriptCorrector::Confusion>& TranscriptCorrector::confusions()
{
    static const std::vector<Confusion> rows {
        { "camera", "Camry", "a Toyota Camry (a car), or an actual camera such as a reversing or dash camera" },
        { "cameras", "Camrys", "Toyota Camrys (cars), or actual cameras" },
        { "high lux", "Hilux", "a Toyota Hilux (a ute), or something else" },
        { "highlux", "Hilux", "a Toyota Hilux (a ute), or something else" },
        { "high ace", "HiAce", "a Toyota HiAce (a van), or something else" },
        { "prada", "Prado", "a Toyota Prado (a four-wheel drive), or the fashion brand" },
        { "clueger", "Kluger", "a Toyota Kluger (an SUV), or something else" },
        { "core rolla", "Corolla", "a Toyota Corolla (a car), or something else" },
        { "aurion", "Aurion", "a Toyota Aurion (a car), or something else" },
        { "ranger", "Ranger", "a Ford Ranger (a ute), or a person such as a park ranger" },
        { "everest", "Everest", "a Ford Everest (an SUV), or the mountain" },
        { "territory", "Territory", "a Ford Territory (an SUV), or an area or region" },
        { "focus", "Focus", "a Ford Focus (a car), or focus meaning attention" },
        { "outback", "Outback", "a Subaru Outback (a car), or the Australian outback" },
        { "forester", "Forester", "a Subaru Forester (an SUV), or a person who works in forestry" },
        { "triton", "Triton", "a Mitsubishi Triton (a ute), or something else" },
        { "navarre", "Navara", "a Nissan Navara (a ute), or something else" },
        { "amarok", "Amarok", "a Volkswagen Amarok (a ute), or something else" },
        { "golf", "Golf", "a Volkswagen Golf (a car), or the sport" },
        { "carnival", "Carnival", "a Kia Carnival (a people mover), or a fair or festival" },
        { "santa fe", "Santa Fe", "a Hyundai Santa Fe (an SUV), or the place" },
        { "tuscon", "Tucson", "a Hyundai Tucson (an SUV), or something else" },
        { "d max", "D-Max", "an Isuzu D-Max (a ute), or something else" },
        { "mew ex", "MU-X", "an Isuzu MU-X (an SUV), or something else" },
        { "commodore", "Commodore", "a Holden Commodore (a car), or a naval rank" },
        { "combo door", "Commodore", "a Holden Commodore (a car), or something else" },
        { "combador", "Commodore", "a Holden Commodore (a car), or something else" },
        { "hold-in", "Holden", "Holden (the car make), or holding something" },
        { "holden", "Holden", "Holden (the car make), or holding something" },
    };
    return rows;
}

const QStringList& TranscriptCorrector::automotiveWords()
{
    static const QStringList words {
        "drive", "driving", "drove", "car", "vehicle", "ute", "wagon", "suv", "model", "trade", "trading", "valuation",
        "kilometre", "kilometer", "k's", "ks on", "on the clock", "mileage", "rego", "registration", "warranty",
        "service", "engine", "transmission", "seats", "boot", "tow bar", "dealership", "toyota", "ford", "mazda",
        "hyundai", "kia", "mitsubishi", "nissan", "subaru", "volkswagen", "isuzu", "holden", "honda", "year", "2019",
        "2020", "2021", "2022", "2023",
    };
    return words;
}

QCoro::Task<TranscriptCorrector::Result> TranscriptCorrector::corrected(Transcript transcript) const
{
    return correct(*this, std::move(transcript));
}

QString TranscriptCorrector::context(int index, const std::vector<TranscriptSegment>& segments, int reach)
{
    QStringList lines;
    const int first = std::max(0, index - reach);
    const int last = std::min(int(segments.size()) - 1, index + reach);
    for (int i = first; i <= last; ++i)
        lines.append((i == index ? QStringLiteral(">>> ") : QStringLiteral("    ")) + segments[size_t(i)].text);
    return lines.join(QLatin1Char('\n'));
}

bool TranscriptCorrector::looksAutomotive(const QString& text)
{
    const QString lower = text.toLower();
    return std::any_of(automotiveWords().begin(), automotiveWords().end(),
        [&](const QString& word) { return lower.contains(word); });
}

qsizetype TranscriptCorrector::findWhole(const QString& heard, const QString& line, qsizetype from)
{
    if (heard.isEmpty())
        return -1;
    for (qsizetype at = line.indexOf(heard, from, Qt::CaseInsensitive); at >= 0;
         at = line.indexOf(heard, at + 1, Qt::CaseInsensitive)) {
        if (!isLetterAt(line, at - 1) && !isLetterAt(line, at + heard.size()))
            return at;
    }
    return -1;
}

QString TranscriptCorrector::replacing(const QString& heard, const QString& meant, const QString& line)
{
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = findWhole(heard, line); at >= 0; at = findWhole(heard, line, copied)) {
        result += QStringView(line).mid(copied, at - copied);
        result += meant;
        copied = at + heard.size();
    }
    result += QStringView(line).mid(copied);
    return result;
}

} // namespace kestrove
