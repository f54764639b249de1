/*
 * Exercises SpeechModelStore against a fake bucket that serves 300 KB of generated bytes, checking
 * the files left in the Models folder and the requests the bucket saw. The fixture supplies the
 * model bytes, a Source that points at the bucket, and an ensure() that waits for the result. The
 * request counts hold only if the model is not in the folder when a test starts, since one already
 * there is not fetched again.
 */
#include "audio/speech_model_store.h"
#include "fake_bucket.h"
#include "support/error.h"

#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace kestrove {
namespace {

const QString kModel = QStringLiteral("ggml-tiny.test.bin");

class SpeechModelStoreTest : public ::testing::Test {
public:
    SpeechModelStoreTest()
    {
        model.resize(300 * 1024); // several of the bucket's chunks
        // The fixed seed gives the same bytes on each run, and varied bytes let a lost, repeated
        // or swapped chunk show up in the comparison.
        QRandomGenerator generator(7);
        for (char& byte : model)
            byte = char(generator.bounded(256));
        bucket.put(kModel, model);
    }

    SpeechModelStore::Source source() const
    {
        // Hashes the member, not what the bucket serves, so putting other bytes in the bucket
        // produces a checksum mismatch.
        return { bucket.base(), folder(), QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex() };
    }
    static QString folder() { return QDir(test::dataRoot()).filePath(QStringLiteral("Models")); }
    // Hidden files count too, so a partial download under a dot name would be seen. A folder that
    // does not exist lists as empty.
    static QStringList kept() { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

    QString ensure(std::function<void(double)> progress = {})
    {
        return test::await(SpeechModelStore::ensure(QStringLiteral("tiny.test"), source(), std::move(progress)));
    }

    QByteArray model; // what the bucket serves
    test::FakeBucket bucket;
};

TEST_F(SpeechModelStoreTest, DownloadsAMissingModelOnceAndKeepsItUnderItsName)
{
    QList<double> fractions;
    const QString path = ensure([&](double fraction) { fractions.append(fraction); });

    EXPECT_EQ(path, QDir(folder()).filePath(kModel));
    EXPECT_EQ(test::readFile(path), model);
    EXPECT_EQ(kept(), QStringList { kModel });
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_EQ(fractions.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));

    // A model that is there is used as it is.
    EXPECT_EQ(ensure(), path);
    // One request for the two calls together shows that the second was answered from disk.
    EXPECT_EQ(bucket.requested(), QStringList { "/" + kModel });
}

TEST_F(SpeechModelStoreTest, AFailedDownloadLeavesNothingAndTheNextCallTriesAgain)
{
    struct Row {
        const char* what;
        std::function<void(SpeechModelStoreTest&)> spoil;
        std::function<void(SpeechModelStoreTest&)> mend;
    };
    // Mending sets the cut to the full 300 KB, puts the true bytes back, or resets the status to
    // 0, so the retry meets a working bucket.
    const Row rows[] = {
        { "cut short", [](auto& t) { t.bucket.cutShort(kModel, 100 * 1024); },
            [](auto& t) { t.bucket.cutShort(kModel, t.model.size()); } },
        { "wrong checksum", [](auto& t) { t.bucket.put(kModel, t.model.left(1000) + "other bytes"); },
            [](auto& t) { t.bucket.put(kModel, t.model); } },
        { "not found", [](auto& t) { t.bucket.fail(kModel, 404, "<html>NoSuchKey</html>"); },
            [](auto& t) { t.bucket.fail(kModel, 0); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row before ends with a good model in the folder; if it stayed, ensure() would return
        // it and nothing would throw.
        QDir(folder()).removeRecursively();
        row.spoil(*this);
        EXPECT_THROW(ensure(), Error);
        EXPECT_EQ(kept(), QStringList {});

        row.mend(*this);
        EXPECT_EQ(test::readFile(ensure()), model);
        EXPECT_EQ(kept(), QStringList { kModel });
    }
}

TEST_F(SpeechModelStoreTest, CallsThatOverlapShareOneDownload)
{
    // Calls the store directly because the fixture's ensure() waits, which would finish the first
    // download before the second call.
    auto first = SpeechModelStore::ensure(QStringLiteral("tiny.test"), source());
    auto second = SpeechModelStore::ensure(QStringLiteral("tiny.test"), source());
    const QString secondPath = test::await(std::move(second));
    const QString firstPath = test::await(std::move(first));

    EXPECT_EQ(firstPath, secondPath);
    EXPECT_EQ(test::readFile(firstPath), model);
    EXPECT_EQ(bucket.requested(), QStringList { "/" + kModel });
}

TEST_F(SpeechModelStoreTest, LeftoversOfAnEarlierDownloadAreCleared)
{
    QDir().mkpath(folder());
    QFile leftover(QDir(folder()).filePath(kModel + ".download.Ab12Cd"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a model");
    leftover.close();

    ensure();
    EXPECT_EQ(kept(), QStringList { kModel });
}

TEST_F(SpeechModelStoreTest, RefusesWhatItCannotCheckOrName)
{
    const QString names[] = { QStringLiteral("no-such-model"), QStringLiteral("../small.en"), QStringLiteral("..") };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(test::await(SpeechModelStore::ensure(name, { bucket.base(), folder(), {} })), Error);
    }
    // Refusal has to come before any request, not after a failed download.
    EXPECT_EQ(bucket.requested(), QStringList {});
}

TEST(SpeechModelStore, KnowsThePublishedChecksumOfTheSystemsModel)
{
    EXPECT_EQ(SpeechModelStore::publishedSha1(QStringLiteral("small.en")), "db8a495a91d927739e50b3fc1cc4c6b8f6c2d022");
    EXPECT_EQ(SpeechModelStore::fileName(QStringLiteral("small.en")), "ggml-small.en.bin");
    EXPECT_EQ(SpeechModelStore::Source::defaults().folder, QDir(test::dataRoot()).filePath(QStringLiteral("Models")));
}

} // namespace
} // namespace kestrove
