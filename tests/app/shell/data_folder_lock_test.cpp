#include "data_folder_lock.h"
#include "helper_process.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>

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
    ASSERT_TRUE(killed.waitForLine(QStringLiteral("held")));

    DataFolderLock whileAlive;
    EXPECT_FALSE(whileAlive.take());
    EXPECT_EQ(whileAlive.problem(), DataFolderLock::alreadyOpenText);

    killed.kill();
    ASSERT_TRUE(QFileInfo::exists(file)) << "a killed process leaves its lock file";
    DataFolderLock next;
    EXPECT_TRUE(next.take()) << next.problem().toStdString();
}

} // namespace
} // namespace kestrove
