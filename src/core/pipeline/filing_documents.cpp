// The documents a processed visit leaves behind: the note's header, its plain text, the write-up
// files and the local archive folder.

#include "pipeline/session_processor.h"

#include "notes/summary_generator.h"
#include "notes/text_characters.h"
#include "notes/write_up_cleanup.h"
#include "pipeline/disposition.h"
#include "support/atomic_file.h"
#include "support/background.h"
#include "support/diagnostic_log.h"
#include "support/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrove {

namespace {

// Spaces, tabs and line feeds off both ends.
QString trimmedLines(const QString& text)
{
    return TextCharacters::trimmedOf(text, u" \t\n");
}

QString escaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'\n', QStringLiteral("<br>"));
}

} // namespace

QString SessionProcessor::opening(const std::optional<QString>& promise,
    const std::optional<std::vector<QueuedSession::WorksheetLine>>& worksheet)
{
    QString header;
    if (promise) {
        const QString trimmed = trimmedLines(*promise);
        if (!trimmed.isEmpty())
            header += QStringLiteral("<p><strong>Sales promise</strong><br>") + escaped(trimmed) + QStringLiteral("</p>");
    }
    QString items;
    for (const QueuedSession::WorksheetLine& line : worksheet.value_or(std::vector<QueuedSession::WorksheetLine> {})) {
        if (line.amount != 0)
            items += QStringLiteral("<li>") + escaped(line.readable()) + QStringLiteral("</li>");
    }
    if (!items.isEmpty())
        header += QStringLiteral("<p><strong>Agreed on the worksheet</strong></p><ul>") + items + QStringLiteral("</ul>");
    if (header.isEmpty())
        return {};
    return header
        + QStringLiteral("<p><em>Confirmed by the rep at the end of the visit. Everything below this line was "
                         "written from the recording.</em></p><hr>");
}

QString SessionProcessor::readable(const QString& html)
{
    QString text = html;
    text.replace(QStringLiteral("</p>"), QStringLiteral("\n\n"))
        .replace(QStringLiteral("<br>"), QStringLiteral("\n"))
        .replace(QStringLiteral("<br/>"), QStringLiteral("\n"))
        .replace(QStringLiteral("<hr>"), QStringLiteral("\n———\n\n"))
        .replace(QStringLiteral("</li>"), QStringLiteral("\n"))
        .replace(QStringLiteral("<li>"), QStringLiteral("  - "))
        .replace(QStringLiteral("</ul>"), QStringLiteral("\n"));

    // Tags out, each from a "<" through the first ">" after it, in one pass: an unclosed "<" and
    // everything after it stay.
    QString plain;
    plain.reserve(text.size());
    qsizetype copied = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'<', copied);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
        if (close < 0)
            break;
        plain += QStringView(text).sliced(copied, open - copied);
        copied = close + 1;
    }
    plain += QStringView(text).sliced(copied);

    plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"));

    // Three line feeds or more in a row become two.
    const QString three = QStringLiteral("\n\n\n");
    QString spaced;
    copied = 0;
    for (qsizetype run = plain.indexOf(three); run >= 0; run = plain.indexOf(three, copied)) {
        spaced += QStringView(plain).sliced(copied, run + 2 - copied);
        copied = run + 3;
        while (copied < plain.size() && plain[copied] == u'\n')
            ++copied;
    }
    if (copied > 0) {
        spaced += QStringView(plain).sliced(copied);
        plain = spaced;
    }
    return trimmedLines(plain) + u'\n';
}

namespace {

const QString blanks = QStringLiteral(" \t");
const QString blanksAndLineBreaks = QStringLiteral(" \t\n\r");
const QString noWriteUp = QStringLiteral("(no write-up was produced for this session)");
const QString visitMark = QStringLiteral(".kestrove-visit");

QString archivedLine(const QString& folder)
{
    return QStringLiteral("archived to ") + QDir(folder).dirName();
}

QString notArchivedLine(const QString& what)
{
    return QStringLiteral("not archived: ") + what;
}

QString notWrittenLine(const QString& why)
{
    return QStringLiteral("disposition not written: ") + why;
}

QStringList attachments(const QString& audio, const QString& transcript)
{
    return QStringList { audio, transcript };
}

// One folder name directly inside the archive root, whatever the CRM's names hold: no "/", no
// NUL or other control character, never "." or "..".
QString folderName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        if (c == u'/')
            safe += u'-';
        else if (c.category() != QChar::Other_Control)
            safe += c;
    }
    safe = TextCharacters::trimmedOf(safe, blanks);
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        return QStringLiteral("visit");
    return safe;
}

// The longest start of `name` that ends between two characters and takes at most `bytes` bytes
// in UTF-8, without blanks at its end. A file system takes no longer name for one folder.
QString cutToBytes(const QString& name, qsizetype bytes)
{
    if (name.toUtf8().size() <= bytes)
        return name;
    const QList<qsizetype> offsets = TextCharacters::boundaries(name);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype i = 1; i < offsets.size(); ++i) {
        used += QStringView(name).sliced(offsets[i - 1], offsets[i] - offsets[i - 1]).toUtf8().size();
        if (used > bytes)
            break;
        kept = offsets[i];
    }
    return TextCharacters::trimmedOf(name.left(kept), blanks);
}

constexpr qsizetype folderNameBytes = 255;

// The visit a folder was made for, as written in its mark; empty when it has none.
QString markOf(const QString& folder)
{
    return QString::fromUtf8(AtomicFile::read(QDir(folder).filePath(visitMark)).value_or(QByteArray()));
}

} // namespace

std::optional<QString> SessionProcessor::vehicleText(const HubSpotDeal& deal)
{
    if (!deal.vehicle)
        return std::nullopt;
    QStringList words;
    for (const auto* part : { &deal.vehicle->year, &deal.vehicle->make, &deal.vehicle->variant }) {
        const QString word = *part ? TextCharacters::trimmedOf(**part, blanks) : QString();
        if (!word.isEmpty())
            words << word;
    }
    if (words.isEmpty())
        return std::nullopt;
    return words.join(u' ');
}

SessionSummary SessionProcessor::asFiled(SessionSummary summary, const HubSpotDeal& deal, const std::optional<QString>& builtVehicle)
{
    if (const auto customer = deal.customerName())
        summary.customerNames = QStringList { *customer };
    for (const std::optional<QString>& vehicle : { builtVehicle, vehicleText(deal) }) {
        const QString named = vehicle ? TextCharacters::trimmedOf(*vehicle, blanks) : QString();
        if (!named.isEmpty()) {
            summary.vehicleOfInterest = named;
            break;
        }
    }
    return summary;
}

SessionSummary SessionProcessor::withRepsOutcome(SessionSummary summary, const std::optional<QueuedSession::Outcome>& said)
{
    if (!said)
        return summary;
    const QString line = said->label();
    if (summary.narrative) {
        // The note writer opened the write-up with its own outcome line: the rep's takes its place.
        QStringList lines = summary.narrative->split(u'\n');
        if (summary.outcome && TextCharacters::trimmedOf(lines.front(), blanks).compare(*summary.outcome, Qt::CaseInsensitive) == 0) {
            lines.front() = line;
            summary.narrative = lines.join(u'\n');
        } else {
            summary.narrative = WriteUpCleanUp::leading(summary.narrative, line);
        }
    }
    summary.outcome = line;
    return summary;
}

QJsonObject SessionProcessor::dealProperties(const Disposition& disposition, const std::optional<QString>& salesPromise)
{
    QJsonObject properties = disposition.properties();
    const QString promise = TextCharacters::trimmedOf(salesPromise.value_or(QString()), blanksAndLineBreaks);
    if (!promise.isEmpty()) {
        properties.insert(QStringLiteral("notes_to_add_sales_promise"), promise);
        properties.insert(QStringLiteral("sales_promise_"), QStringLiteral("true"));
    }
    return properties;
}

std::optional<QString> SessionProcessor::saveWriteUp(
    const SessionSummary& summary, const QString& name, const QString& folder, bool alsoToDownloads)
{
    QString text = readable(summary.noteHTML());
    if (text == u"\n")
        text = noWriteUp + u'\n';
    QStringList targets { QDir(folder).filePath(name + QStringLiteral("-writeup.txt")) };
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (alsoToDownloads && !downloads.isEmpty())
        targets << QDir(downloads).filePath(QStringLiteral("Kestrove/") + name + QStringLiteral("-writeup.txt"));
    std::optional<QString> written;
    for (const QString& target : targets) {
        if (AtomicFile::write(target, text.toUtf8()) && !written)
            written = target;
    }
    return written;
}

QString SessionProcessor::archive(
    const ProcessedSession& session, const std::optional<HubSpotDeal>& deal, const SessionSummary& summary, const QString& root)
{
    const QDateTime born = QFileInfo(session.rawURL).birthTime();
    const QDateTime when = born.isValid() ? born : QDateTime::currentDateTime();
    QString name = when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmm"));
    if (deal) {
        name += u' ' + deal->reference();
        if (const auto customer = deal->customerName())
            name += u' ' + *customer;
    }
    name = folderName(name);

    // Another visit's folder of the same name is never reused; this visit's own is.
    const QString visit = QFileInfo(session.rawURL).absoluteFilePath();
    QString folder = QDir(root).filePath(cutToBytes(name, folderNameBytes));
    for (int n = 2; QFileInfo::exists(folder) && markOf(folder) != visit; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        folder = QDir(root).filePath(cutToBytes(name, folderNameBytes - suffix.size()) + suffix);
    }
    if (!QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("the archive folder could not be made"));
    AtomicFile::write(QDir(folder).filePath(visitMark), visit.toUtf8());

    // What is copied is best effort, but never lost without a word.
    const auto missing = [&folder](const QString& file) {
        SummaryGenerator::diagnose(notArchivedLine(QDir(folder).dirName() + u'/' + file));
    };
    for (const auto& [source, copy] : { std::pair { session.rawURL, QStringLiteral("recording.m4a") },
             std::pair { session.transcriptURL, QStringLiteral("transcript.txt") } }) {
        const QString target = QDir(folder).filePath(copy);
        QFile::remove(target);
        if (!QFile::copy(source, target))
            missing(copy);
    }
    QString writeUp;
    if (summary.outcome)
        writeUp = *summary.outcome + QStringLiteral("\n\n");
    writeUp += summary.narrative ? *summary.narrative : noWriteUp;
    if (!AtomicFile::write(QDir(folder).filePath(QStringLiteral("write-up.txt")), writeUp.toUtf8()))
        missing(QStringLiteral("write-up.txt"));
    return folder;
}

QCoro::Task<FiledSession> SessionProcessor::file(ProcessedSession session, HubSpotDeal deal, HubSpotClient client,
    std::optional<QString> salesAssociate, std::optional<QString> salesPromise,
    std::optional<std::vector<QueuedSession::WorksheetLine>> worksheet, std::optional<QString> builtVehicle,
    std::optional<QueuedSession::Outcome> outcome, Progress progress)
{
    const auto report = [&progress](SessionStage::Kind kind) {
        if (progress)
            progress(SessionStage::of(kind));
    };
    const SessionSummary told = withRepsOutcome(session.summary, outcome);
    const QJsonObject properties = dealProperties(Disposition { told, salesAssociate, outcome }, salesPromise);
    ProcessedSession filed = session;
    filed.summary = asFiled(told, deal, builtVehicle);

    report(SessionStage::Kind::uploadingAudio);
    const QString audio = co_await client.uploadFile(filed.trimmedURL, std::nullopt, crmFolder);
    report(SessionStage::Kind::uploadingTranscript);
    const QString transcript = co_await client.uploadFile(filed.transcriptURL, std::nullopt, crmFolder);

    co_await archiveQuietly(filed, deal, archiveRoot());

    report(SessionStage::Kind::writingNote);
    const QString note = co_await client.createNote(
        opening(salesPromise, worksheet) + filed.summary.noteHTML(), deal.id(), attachments(audio, transcript));

    if (!properties.isEmpty())
        co_await writeProperties(client, deal.id(), properties);
    report(SessionStage::Kind::done);
    co_return FiledSession { deal, note, audio, transcript, filed.summary };
}

QCoro::Task<> SessionProcessor::archiveQuietly(ProcessedSession session, HubSpotDeal deal, QString root)
{
    if (root.isEmpty())
        co_return;
    auto work = [session = std::move(session), deal = std::move(deal), root]() -> QString {
        try {
            return archive(session, deal, session.summary, root);
        } catch (const Error& error) {
            SummaryGenerator::diagnose(notArchivedLine(error.userText()));
        } catch (const std::exception& error) {
            SummaryGenerator::diagnose(notArchivedLine(QString::fromUtf8(error.what())));
        }
        return {};
    };
    const QString folder = co_await inBackground(std::move(work));
    if (!folder.isEmpty())
        SummaryGenerator::diagnose(archivedLine(folder));
}

QCoro::Task<bool> SessionProcessor::writeProperties(HubSpotClient client, QString dealID, QJsonObject properties)
{
    std::optional<QString> failure;
    bool mayPass = false;
    try {
        co_await client.updateDeal(dealID, properties);
    } catch (const HubSpotError& error) {
        failure = error.userText();
        const int status = error.status();
        mayPass = error.kind() == HubSpotError::Kind::transport
            || (error.kind() == HubSpotError::Kind::api
                && (status == 401 || status == 408 || status == 429 || status >= 500));
    } catch (const Error& error) {
        failure = error.userText();
    }
    if (failure)
        diagnoseAlways(notWrittenLine(*failure));
    co_return mayPass;
}

QString SessionProcessor::crmName(const QString& path, const QUuid& visit)
{
    const QFileInfo file(path);
    const QString tag = visit.toString(QUuid::WithoutBraces).left(8).toUpper();
    return file.completeBaseName() + u'-' + tag + (file.suffix().isEmpty() ? QString() : u'.' + file.suffix());
}

QString SessionProcessor::noteMark(const QUuid& visit)
{
    return QStringLiteral("kestrove-visit ") + visit.toString(QUuid::WithoutBraces).toUpper();
}

QString SessionProcessor::archiveRoot()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("Kestrove Sessions"));
}

} // namespace kestrove
