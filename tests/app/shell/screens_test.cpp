#include "screens.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(Screens, AScreenIsFoundByItsTypeNameAndAMissingOneLeavesItsSlotEmpty)
{
    struct Row {
        const char* type;
        const char* address;
    };
    const Row rows[] = {
        { "Kestrove.Shell/Main", "qrc:/qt/qml/Kestrove/Shell/Main.qml" },
        { "Kestrove.Settings/SignInGate", "qrc:/qt/qml/Kestrove/Settings/SignInGate.qml" },
        { "Kestrove.Shell/NoSuchScreen", "" },
        { "Kestrove.Nowhere/RecordPanel", "" },
        // Only plain names: nothing outside the modules' folders, nothing but QML files.
        { "Kestrove.Shell/../Settings/SignInGate", "" },
        { "Kestrove.Design/icons", "" },
        { "Other.Shell/Main", "" },
        { "Kestrove.Shell/Main.qml", "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(Screens::address(QLatin1String(row.type)), QLatin1String(row.address)) << row.type;
}

} // namespace
} // namespace kestrove
