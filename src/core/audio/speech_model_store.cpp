#include "audio/speech_model_store.h"

#include "support/background.h"
#include "support/data_root.h"
#include "support/download.h"
#include "support/error.h"
#include "support/network.h"
#include "support/service_addresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QRegularExpression>

#include <QCoro/QCoroFuture>

#include <memory>


namespace kestrove::SpeechModelStore {
namespace {

// The checksums listed beside the models in the engine's own model notes.
const QHash<QString, QByteArray>& published()
{
    static const QHash<QString, QByteArray> sums {
        { QStringLiteral("tiny"), "bd577a113a864445d4c299885e0cb97d4ba92b5f" },
        { QStringLiteral("tiny.en"), "c78c86eb1a8faa21b369bcd33207cc90d64ae9df" },
        { QStringLiteral("base"), "465707469ff3a37a2b9b8d8f89f2f99de7299dac" },
        { QStringLiteral("base.en"), "137c40403d78fd54d454da0f9bd998f78703390c" },
        { QStringLiteral("small"), "55356645c2b361a969dfd0ef2c5a50d530afd8d5" },
        { QStringLiteral("small.en"), "db8a495a91d927739e50b3fc1cc4c6b8f6c2d022" },
        { QStringLiteral("small.en-tdrz"), "b6c6e7e89af1a35c08e6de56b66ca6a02a2fdfa1" },
        { QStringLiteral("medium"), "fd9727b6e1217c2f614f9b698455c4ffd82463b4" },
        { QStringLiteral("medium.en"), "8c30f0e44ce9560643ebd10bbe50cd20eafd3723" },
        { QStringLiteral("large-v1"), "b1caaf735c4cc1429223d5a74f0f4d0b9b59a299" },
        { QStringLiteral("large-v2"), "0f4c8e34f21cf1a914c59d8b3ce882345ad349d6" },
        { QStringLiteral("large-v2-q5_0"), "00e39f2196344e901b3a2bd5814807a769bd1630" },
        { QStringLiteral("large-v3"), "ad82bf6a9043ceed055076d0fd39f5f186ff8062" },
        { QStringLiteral("large-v3-q5_0"), "e6e2ed78495d403bef4b7cff42ef4aaadcfea8de" },
        { QStringLiteral("large-v3-turbo"), "4af2b29d7ec73d781377bfd1758ca957a807e941" },
        { QStringLiteral("large-v3-turbo-q5_0"), "e050f7970618a659205450ad97eb95a18d69c9ee" },
    };
    return sums;
}

// A model name becomes a file name and an address: letters, digits, dots, dashes and underscores
// only, and no name made of dots alone.
bool plainName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return allowed.match(name).hasMatch() && !QRegularExpression(QStringLiteral("^\\.+$")).match(name).hasMatch();
}

// The downloads under way, by model path; each settles when its download ends either way.
QHash<QString, QFuture<void>>& underWay()
{
    static QHash<QString, QFuture<void>> downloads;
    return downloads;
}

void removeLeftovers(const QString& folder, const QString& partName)
{
    // A download cut off by a crash leaves its part (and the part's own temporary file) behind.
    QDir dir(folder);
    const QStringList leftovers = dir.entryList({ partName + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QString& leftover : leftovers)
        dir.remove(leftover);
}

} // namespace

Source Source::defaults()
{
    return { ServiceAddresses::current().speechModelBase, DataRoot::file(QStringLiteral("Models")), {} };
}

QString fileName(const QString& modelName)
{
    return QStringLiteral("ggml-%1.bin").arg(modelName);
}

QByteArray publishedSha1(const QString& modelName)
{
    return published().value(modelName);
}

QCoro::Task<QString> ensure(QString modelName, Source source, std::function<void(double)> progress)
{
    if (!plainName(modelName))
        throw Error(QStringLiteral("“%1” is not the name of a speech model.").arg(modelName));
    const QString name = fileName(modelName);
    const QString path = QDir(source.folder).filePath(name);

    // Locals that live across a suspension are declared at the top scope (GCC 12 destroys some
    // declared in inner scopes twice).
    QFuture<void> other;
    QByteArray digest;
    const std::function<void(double)> report = progress ? std::move(progress) : [](double) { };
    while (underWay().contains(path)) {
        other = underWay().value(path);
        co_await other;
    }
    if (QFileInfo(path).isFile())
        co_return path;

    const QByteArray sha1 = (source.sha1.isEmpty() ? publishedSha1(modelName) : source.sha1).toLower();
    if (sha1.isEmpty())
        throw Error(QStringLiteral("No checksum is known for the speech model %1, so it is not downloaded.").arg(modelName));
    if (source.base.isEmpty())
        throw Error(QStringLiteral("No speech model download address is set for this build."));
    if (!QDir().mkpath(source.folder))
        throw Error(QStringLiteral("The folder “%1” could not be created.").arg(source.folder));

    QPromise<void> settled;
    underWay().insert(path, settled.future());
    settled.start();
    const auto settle = [&] {
        underWay().remove(path);
        settled.finish();
    };

    const QString part = path + QStringLiteral(".download");
    const auto check = [part] { return Download::fileDigest(part, QCryptographicHash::Sha1); };
    try {
        removeLeftovers(source.folder, QFileInfo(part).fileName());
        const QUrl address = Network::address(source.base, QString::fromLatin1(QUrl::toPercentEncoding(name)));
        co_await Download::toFile(address, part, report);

        // Only a file that is exactly the published model is kept under the model's name.
        digest = co_await inBackground(check);
        if (digest != sha1)
            throw Error(QStringLiteral("The speech model download was damaged. Try again."));
        if (!QFile::rename(part, path))
            throw Error(QStringLiteral("The speech model could not be moved into “%1”.").arg(source.folder));
    } catch (...) {
        QFile::remove(part);
        settle();
        throw;
    }
    settle();
    co_return path;
}

} // namespace kestrove::SpeechModelStore
