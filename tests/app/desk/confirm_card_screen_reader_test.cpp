// The cards of visits waiting for their deal as a screen reader on the accessibility bus hears
// them: the controls on each, told from every other card's.

#include "confirm_card.h"

#include "abbreviated_date.h"
#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "told_apart.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// The controller's cards, one under another, as the record page stacks them.
constexpr char cardsInWindow[] = R"(
import QtQuick
import Kestrove.Desk
Column {
    id: column
    required property var session
    required property var confirmations
    width: 560
    spacing: 12
    Repeater {
        model: column.confirmations
        ConfirmCard {
            required property var modelData
            objectName: "card"
            width: 560
            session: column.session
            confirmation: modelData
        }
    }
}
)";

// Three visits wait for their deal with the same reason and the same deal found for each, two
// begun in the same minute and one two days before: a reader hears each card's reference field
// and its candidate with words of their own, the visit each acts on.
TEST(ConfirmCardHeard, TheControlsOfEachCardAreToldApart)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QDateTime began[] = { fixture.now.addSecs(-280), fixture.now.addSecs(-300), fixture.now.addDays(-2) };
    const HubSpotDeal found(QStringLiteral("101"), QStringLiteral("MZRQ7 - Dana Whitlock"), std::nullopt, std::nullopt,
        false, std::nullopt, std::nullopt, std::nullopt);
    std::vector<PendingConfirmation> cards;
    for (const QDateTime& recordedAt : began) {
        PendingConfirmation card;
        card.id = QUuid::createUuid();
        card.recordedAt = recordedAt;
        card.candidates = { found };
        card.reason = QStringLiteral("No deal number or phone number was spoken at the start.");
        cards.push_back(card);
    }
    session.filing()->setConfirmations(cards);
    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(cardsInWindow, QUrl());
    const std::unique_ptr<QQuickItem> column(qobject_cast<QQuickItem*>(component.createWithInitialProperties({
        { "session", QVariant::fromValue(&session) },
        { "confirmations", session.filing()->confirmationsValue() },
    })));
    ASSERT_TRUE(column) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(600, 900);
    column->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));

    const QList<QQuickItem*> shown = test::itemsNamed(column.get(), QStringLiteral("card"));
    ASSERT_EQ(shown.size(), 3);
    QList<QQuickItem*> fields;
    QList<QQuickItem*> candidates;
    for (QQuickItem* card : shown) {
        QQuickItem* field = test::itemNamed(card, QStringLiteral("typed"));
        QQuickItem* rows = test::itemNamed(card, QStringLiteral("candidates"));
        ASSERT_TRUE(field && rows);
        fields << test::itemNamed(field, QStringLiteral("input"));
        QVariant first;
        QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QVariant, first), Q_ARG(QVariant, 0));
        QQuickItem* row = first.value<QQuickItem*>();
        candidates << row;
        ASSERT_TRUE(fields.constLast() && row);
    }
    // Qt's bridge sends a new reader its messages from a moment after it asks for them.
    ASSERT_TRUE(reader.heard([&] {
        fields[0]->forceActiveFocus(Qt::TabFocusReason);
        fields[1]->forceActiveFocus(Qt::TabFocusReason);
    }));

    const QString at = ConfirmCard::time(began[0]);
    const QString earlier = "the visit on " + abbreviatedDate(began[2].date()) + " at " + ConfirmCard::time(began[2]);
    // The cards in the controller's order; the two of the same minute numbered in the order they began.
    test::expectToldApart(reader, fields, QStringLiteral("text"),
        { "Type the deal reference for the 2nd visit at " + at, "Type the deal reference for the 1st visit at " + at,
            "Type the deal reference for " + earlier });
    test::expectToldApart(reader, candidates, QStringLiteral("push button"),
        { "MZRQ7, Dana Whitlock, for the 2nd visit at " + at, "MZRQ7, Dana Whitlock, for the 1st visit at " + at,
            "MZRQ7, Dana Whitlock, for " + earlier });
}

} // namespace
} // namespace kestrove
