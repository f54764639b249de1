/*
 * Checks what a card says about a lost product or a cancelled deal, the link it opens and the cost
 * it shows. A helper builds the losses, and the static text and link functions are checked on them
 * directly. The card's model is given its loss first and its session second, then has to follow a
 * change in the month's pay. The last test is about the unplaced sheet: which row counts as the
 * one being placed.
 */
#include "vas_loss_card.h"

#include "controller_fixture.h"
#include "records.h"
#include "test_support.h"
#include "unplaced_sheet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// Deal id and reference are fixed, and the product text follows the kind. Margin is not set here,
// so a test that reads the cost sets it itself.
VASWatch::Loss loss(VASWatch::Loss::Kind kind, std::optional<QString> customer, std::optional<QString> vehicle)
{
    VASWatch::Loss loss;
    loss.kind = kind;
    loss.dealID = QStringLiteral("9001");
    loss.reference = QStringLiteral("AB1234");
    loss.customer = std::move(customer);
    loss.vehicle = std::move(vehicle);
    loss.product = kind == VASWatch::Loss::Kind::wholeDeal ? QStringLiteral("the car and 2 products")
                                                           : QStringLiteral("Tyre & rim");
    return loss;
}

TEST(VASLossCard, HeadlineAndWhose)
{
    using Kind = VASWatch::Loss::Kind;
    // The headline names the customer and falls back to the reference when there is none. The
    // second line always starts with the reference and adds the vehicle after a dot only when one
    // is known.
    const struct {
        VASWatch::Loss loss;
        const char* headline;
        const char* whose;
    } cases[] = {
        { loss(Kind::wholeDeal, "Mia Chen", "2021 Toyota Corolla Ascent"), "Deal cancelled — call Mia Chen",
            "AB1234 · 2021 Toyota Corolla Ascent" },
        { loss(Kind::wholeDeal, std::nullopt, std::nullopt), "Deal cancelled — call AB1234", "AB1234" },
        { loss(Kind::product, "Mia Chen", std::nullopt), "Tyre & rim came off — call Mia Chen", "AB1234" },
        { loss(Kind::product, std::nullopt, "2019 Mazda 3"), "Tyre & rim came off — call AB1234",
            "AB1234 · 2019 Mazda 3" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VASLossCard::headline(c.loss), QString::fromUtf8(c.headline));
        EXPECT_EQ(VASLossCard::whose(c.loss), QString::fromUtf8(c.whose));
    }
}

TEST(VASLossCard, DealPageEncodesTheIds)
{
    VASWatch::Loss lost = loss(VASWatch::Loss::Kind::product, std::nullopt, std::nullopt);
    const std::optional<QUrl> page = VASLossCard::dealPage(lost, "12345");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->toString().endsWith("/contacts/12345/record/0-3/9001")) << page->toString().toStdString();
    // An id from outside stays one path segment.
    lost.dealID = QStringLiteral("../../settings?x=1");
    const std::optional<QUrl> odd = VASLossCard::dealPage(lost, "12345");
    ASSERT_TRUE(odd);
    // Compared in encoded form: the slashes, question mark and equals sign become %2F, %3F and
    // %3D, so the id adds no path segment and starts no query. The dots stay as they are.
    EXPECT_TRUE(odd->toString(QUrl::FullyEncoded).endsWith("/record/0-3/..%2F..%2Fsettings%3Fx%3D1"))
        << odd->toString(QUrl::FullyEncoded).toStdString();
}

// The card's cost is weighed against the month's pay as it stands, so it follows the pay.
TEST(VASLossCard, TheModelsCostFollowsThePay)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    session.pay()->setMonthMargin(25000);
    VASWatch::Loss lost = loss(VASWatch::Loss::Kind::product, "Mia Chen", std::nullopt);
    // Against a month of 25000 this margin costs $250; once the month drops to 0 the same loss
    // costs $0.
    lost.margin = 5000;

    VASLossCardModel model;
    model.setLoss(QVariant::fromValue(LossRecord(lost)));
    EXPECT_EQ(model.headline(), "Tyre & rim came off — call Mia Chen");
    EXPECT_EQ(model.cost(), "") << "no controller, no pay to weigh it against";
    model.setSession(&session);
    EXPECT_EQ(model.cost(), "$250");

    // Attached after the session is set, so the count covers the pay change alone. One signal or
    // more will do.
    QSignalSpy changed(&model, &ScreenModel::changed);
    session.pay()->setMonthMargin(0);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.cost(), "$0");
}

TEST(UnplacedSheet, ARowIsPlacingOnlyWhileItsVisitIs)
{
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    const QVariant row = QVariant::fromValue(QueuedSessionRecord(visit));
    // The id being placed is a bare QUuid while the row is a whole record, so the match is on the
    // record's id. An empty variant on either side gives false.
    const struct {
        QVariant placing;
        QVariant row;
        bool expected;
    } cases[] = {
        { QVariant(), row, false }, // nothing being placed
        { QVariant::fromValue(QUuid::createUuid()), row, false }, // another visit
        { QVariant::fromValue(visit.id), row, true },
        { QVariant::fromValue(visit.id), QVariant(), false }, // not a row
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnplacedSheetModel::isPlacing(c.placing, c.row), c.expected);
}

} // namespace
} // namespace kestrove
