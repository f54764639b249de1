// Installing the engine and its model from the download bucket into the engine folder.

#include "intelligence/archive_check.h"
#include "intelligence/local_runtime.h"
#include "support/atomic_file.h"
#include "support/background.h"
#include "support/download.h"
#include "support/network.h"
#include "support/process_start.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroProcess>

#include <algorithm>

namespace kestrove {
namespace {

constexpr int kDownloadTimeoutMs = 60000;
// The size assumed for one model piece while it downloads (250 MiB).
constexpr double kPieceBytes = 262144000.0;

const QString kManifest = QStringLiteral("manifests/kestrove.local/kestrove/brain/1");

QString noLibrary()
{
    return QStringLiteral("No engine download address is set for this build.");
}

QString damagedModel()
{
    return QStringLiteral("The model download was damaged. Try again.");
}

QString unreadableListing()
{
    return QStringLiteral("The model listing could not be read.");
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw Error(QStringLiteral("The folder “%1” could not be created.").arg(path));
}

void removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

struct ToolRun {
    bool succeeded = false; // ended normally with exit status 0
    QByteArray output;
};

// Runs the tar tool to its end without holding up the main thread.
QCoro::Task<ToolRun> runTool(QString program, QStringList arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The listing is read in the tool's own words, not in the user's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    if (!co_await startProcess(process))
        throw Error(process.errorString());
    co_await qCoro(process).waitForFinished(std::chrono::milliseconds(-1));
    ToolRun run;
    run.output = process.readAllStandardOutput();
    run.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    co_return run;
}

// Lists the archive and unpacks it only when every member stays inside the destination (and
// below `within` there, when given).
QCoro::Task<bool> unpack(QString tar, QString archive, QString destination, bool gzip, QByteArray within = {})
{
    QStringList listing = ArchiveCheck::listingOptions();
    if (gzip)
        listing << QStringLiteral("--gzip");
    listing << QStringLiteral("--file") << archive;
    const ToolRun listed = co_await runTool(tar, listing);
    if (!listed.succeeded || !ArchiveCheck::staysInside(listed.output, destination, within))
        co_return false;
    const QStringList extract { QLatin1String(gzip ? "-xzf" : "-xf"), archive, QStringLiteral("-C"), destination };
    const ToolRun unpacked = co_await runTool(tar, extract);
    co_return unpacked.succeeded;
}

struct Appended {
    qint64 bytes = 0;
    QString failure;
};

// Appends a downloaded piece to the joined archive, a chunk at a time.
Appended append(const QString& piece, const QString& archive)
{
    QFile in(piece);
    QFile out(archive);
    if (!in.open(QIODevice::ReadOnly))
        return { 0, QStringLiteral("“%1” could not be read: %2").arg(piece, in.errorString()) };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return { 0, QStringLiteral("“%1” could not be written: %2").arg(archive, out.errorString()) };
    Appended appended;
    QByteArray chunk;
    for (;;) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            return { 0, QStringLiteral("“%1” could not be written: %2").arg(archive, out.errorString()) };
        appended.bytes += chunk.size();
    }
    if (in.error() != QFile::NoError)
        return { 0, QStringLiteral("“%1” could not be read: %2").arg(piece, in.errorString()) };
    if (!out.flush())
        return { 0, QStringLiteral("“%1” could not be written: %2").arg(archive, out.errorString()) };
    return appended;
}

// A listing's piece name as a path below the bucket: plain relative pieces only.
std::optional<QString> piecePath(const QString& name)
{
    const QStringList pieces = name.split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            return std::nullopt;
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(piece)));
    }
    return encoded.join(QLatin1Char('/'));
}

} // namespace

QUrl LocalRuntime::bucketFile(const QString& path) const
{
    return Network::address(settings_.library, path);
}

QCoro::Task<> LocalRuntime::ensureEngine()
{
    const std::optional<QByteArray> version = AtomicFile::read(file(QStringLiteral("engine.version")));
    const QFileInfo executable(binary());
    if (executable.isFile() && executable.isExecutable() && version
        && QString::fromUtf8(*version).trimmed() == QLatin1String("1"))
        co_return;

    const Alive self(this);
    setStage(Stage::fetchingEngine(0));
    makeFolder(settings_.folder);
    if (settings_.library.isEmpty())
        throw Trouble::refused(noLibrary());
    if (settings_.engineSha256.trimmed().isEmpty())
        throw Trouble::refused(QStringLiteral("No engine checksum is set for this build."));

    const QString package = file(QStringLiteral("engine.tgz"));
    // A named callback: this compiler destroys a lambda made inside a co_await expression twice.
    const std::function<void(double)> progress = [self](double fraction) {
        if (self)
            self->setStage(Stage::fetchingEngine(fraction));
    };
    co_await Download::toFile(bucketFile(QStringLiteral("engine-1.tgz")), package, progress);
    checkAlive(self);

    // Downloaded code runs only when it is exactly the package this build was made for.
    const auto check = [package] { return Download::fileDigest(package, QCryptographicHash::Sha256); };
    const QByteArray digest = co_await inBackground(check);
    checkAlive(self);
    if (digest.isEmpty() || digest != settings_.engineSha256.trimmed().toLower()) {
        QFile::remove(package);
        throw Trouble::unpack();
    }

    const QString staging = file(QStringLiteral("staging"));
    removeItem(staging);
    makeFolder(staging);
    const bool unpacked = co_await unpack(settings_.tar, package, staging, true);
    checkAlive(self);
    if (!unpacked)
        throw Trouble::unpack();

    const QStringList items
        = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& item : items) {
        const QString target = file(item);
        removeItem(target);
        if (!QDir().rename(staging + QLatin1Char('/') + item, target))
            throw Error(QStringLiteral("“%1” could not be moved into the engine folder.").arg(item));
    }
    removeItem(staging);
    QFile::remove(package);

    const QFileInfo installed(binary());
    if (!installed.isFile() || !installed.isExecutable())
        throw Trouble::unpack();
    if (!AtomicFile::write(file(QStringLiteral("engine.version")), QByteArrayLiteral("1")))
        throw Error(QStringLiteral("The engine's version could not be written."));
}

QCoro::Task<> LocalRuntime::ensureBrain()
{
    const QString manifest = brains() + QLatin1Char('/') + kManifest;
    if (QFileInfo::exists(manifest))
        co_return;

    const Alive self(this);
    setStage(Stage::fetchingBrain(0));
    makeFolder(brains());
    if (settings_.library.isEmpty())
        throw Trouble::refused(noLibrary());

    QNetworkRequest listingRequest
        = Network::request(settings_.library, QStringLiteral("brain-1.json"), kDownloadTimeoutMs);
    Network::followRedirects(listingRequest);
    const QJsonDocument listing = co_await fetchJSON(listingRequest, QStringLiteral("The model listing"));
    checkAlive(self);

    const QJsonObject object = listing.object();
    const QJsonValue partsValue = object.value(QStringLiteral("parts"));
    const QJsonValue bytesValue = object.value(QStringLiteral("bytes"));
    if (!listing.isObject() || !partsValue.isArray() || !bytesValue.isDouble() || !(bytesValue.toDouble() > 0))
        throw Trouble::refused(unreadableListing());
    QStringList parts;
    for (const QJsonValue& part : partsValue.toArray()) {
        const std::optional<QString> path = part.isString() ? piecePath(part.toString()) : std::nullopt;
        if (!path)
            throw Trouble::refused(unreadableListing());
        parts.append(*path);
    }
    const double total = bytesValue.toDouble();

    const QString archive = file(QStringLiteral("brain.tar"));
    const QString piece = file(QStringLiteral("part"));
    const auto appendPiece = [piece, archive] { return append(piece, archive); };
    QFile::remove(archive);
    {
        QFile created(archive);
        if (!created.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("“%1” could not be written: %2").arg(archive, created.errorString()));
    }

    double joined = 0;
    try {
        for (const QString& part : parts) {
            const std::function<void(double)> progress = [self, joined, total](double fraction) {
                if (self)
                    self->setStage(Stage::fetchingBrain(std::min(1.0, (joined + fraction * kPieceBytes) / total)));
            };
            co_await Download::toFile(bucketFile(part), piece, progress);
            checkAlive(self);
            const Appended appended = co_await inBackground(appendPiece);
            checkAlive(self);
            if (!appended.failure.isEmpty())
                throw Error(appended.failure);
            joined += double(appended.bytes);
            setStage(Stage::fetchingBrain(std::min(1.0, joined / total)));
            QFile::remove(piece);
        }
    } catch (...) {
        QFile::remove(piece);
        QFile::remove(archive);
        throw;
    }

    // Pieces that do not add up to the listing are not the model it describes.
    const bool whole = joined == total;
    // The model archive fills the model store only: were it to reach the engine's own files, it
    // would run unchecked code past the engine's pinned checksum.
    const bool unpacked
        = whole && co_await unpack(settings_.tar, archive, settings_.folder, false, QByteArrayLiteral("models"));
    QFile::remove(archive);
    checkAlive(self);
    if (!unpacked || !QFileInfo::exists(manifest))
        throw Trouble::refused(damagedModel());
}

} // namespace kestrove
