/*
 * Checks that one process at a time can hold the data folder, using helper processes as the other
 * holder. A start may be refused at once, take over from a killed holder, or wait a limited time
 * for a live one to go.
 */
#include "data_folder_lock.h"
#include "helper_process.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(DataFolderLock, ASecondHolderIsRefusedInTheApplicationsWords)
{
    DataFolderLock first;
    ASSERT_TRUE(first.take()) << first.problem().toStdString();
    EXPECT_TRUE(QFileInfo(first.defaultFile()).absolutePath() == QDir(test::dataRoot()).absolutePath());

    test::HelperProcess second(QStringLiteral("lock"), DataFolderLock::defaultFile());
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(), 3);
    EXPECT_EQ(second.linesStartingWith("refused"), QStringList { "refused: Kestrove is already open." });
}

TEST(DataFolderLock, ALockLeftByAKilledProcessIsTakenOver)
{
    const QString file = DataFolderLock::defaultFile();
    test::HelperProcess killed(QStringLiteral("lock"), file);
    ASSERT_TRUE(killed.start());
    // Without this wait the helper might not have the lock yet, and the take below could succeed.
    ASSERT_TRUE(killed.waitForLine(QStringLiteral("held")));

    DataFolderLock whileAlive;
    EXPECT_FALSE(whileAlive.take());
    EXPECT_EQ(whileAlive.problem(), DataFolderLock::alreadyOpenText);

    killed.kill();
    // The file is still there, so the take that follows has to go by its holder being dead, not by
    // the file being absent.
    ASSERT_TRUE(QFileInfo::exists(file)) << "a killed process leaves its lock file";
    DataFolderLock next;
    EXPECT_TRUE(next.take()) << next.problem().toStdString();
}

TEST(DataFolderLock, AStartTakesTheFolderOnceItsHolderHasGoneWithinItsWait)
{
    const QString file = DataFolderLock::defaultFile();
    test::HelperProcess holder(QStringLiteral("lock-until-told"), file);
    ASSERT_TRUE(holder.start());
    ASSERT_TRUE(holder.waitForLine(QStringLiteral("held")));

    // Let go only once this start is waiting.
    QTimer::singleShot(500, &holder.process(), [&] { holder.process().write("go\n"); });
    DataFolderLock next;
    // The timer above fires only if this wait keeps events running; otherwise "go" is never
    // written and the whole minute passes.
    EXPECT_TRUE(next.takeOnceLeft(std::chrono::minutes(1))) << next.problem().toStdString();
    EXPECT_EQ(holder.waitForExit(), 0);
}

TEST(DataFolderLock, AStartGivesUpOnAHolderThatStaysAfterItsWait)
{
    const QString file = DataFolderLock::defaultFile();
    test::HelperProcess staying(QStringLiteral("lock"), file);
    ASSERT_TRUE(staying.start());
    ASSERT_TRUE(staying.waitForLine(QStringLiteral("held")));

    DataFolderLock next;
    // The holder is never told to go, so the wait runs out and ends with the same words as an
    // immediate refusal.
    EXPECT_FALSE(next.takeOnceLeft(std::chrono::milliseconds(300)));
    EXPECT_EQ(next.problem(), DataFolderLock::alreadyOpenText);
}

} // namespace
} // namespace kestrove
