// The cards of visits waiting for their deal as a screen reader on the accessibility bus hears
// them: one reference field on each, told apart.

#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// Two cards, one under the other, as the record page stacks them.
constexpr char twoCards[] = R"(
import QtQuick
import Kestrove.Desk
Column {
    required property var session
    required property var first
    required property var second
    width: 560
    spacing: 12
    ConfirmCard { objectName: "firstCard"; width: 560; session: parent.session; confirmation: parent.first }
    ConfirmCard { objectName: "secondCard"; width: 560; session: parent.session; confirmation: parent.second }
}
)";

PendingConfirmation needingADeal(const QTime& recorded)
{
    PendingConfirmation card;
    card.id = QUuid::createUuid();
    card.recordedAt = QDateTime(QDate::currentDate(), recorded);
    card.reason = QStringLiteral("No deal number or phone number was spoken at the start.");
    return card;
}

// Two visits waiting with the same reason: the reader hears each card's reference field with the
// visit it is for, as the card shows it, and never the same words for both.
TEST(ConfirmCardHeard, TheReferenceFieldsOfTwoCardsAreToldApart)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(twoCards, QUrl());
    const std::unique_ptr<QQuickItem> cards(qobject_cast<QQuickItem*>(component.createWithInitialProperties({
        { "session", QVariant::fromValue(&session) },
        { "first", QVariant::fromValue(needingADeal(QTime(9, 5))) },
        { "second", QVariant::fromValue(needingADeal(QTime(14, 40))) },
    })));
    ASSERT_TRUE(cards) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(600, 700);
    cards->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));

    struct Card {
        QQuickItem* field = nullptr;
        QString time; // as the card shows it
        QString heard;
    };
    Card shown[2];
    const char* names[2] = { "firstCard", "secondCard" };
    for (int i = 0; i < 2; ++i) {
        QQuickItem* card = test::itemNamed(cards.get(), QString::fromLatin1(names[i]));
        ASSERT_TRUE(card);
        QQuickItem* field = test::itemNamed(card, QStringLiteral("typed"));
        QQuickItem* time = test::itemNamed(card, QStringLiteral("time"));
        ASSERT_TRUE(field && time);
        shown[i].field = test::itemNamed(field, QStringLiteral("input"));
        shown[i].time = time->property("text").toString();
        ASSERT_TRUE(shown[i].field);
        ASSERT_FALSE(shown[i].time.isEmpty());
    }
    // Qt's bridge sends a new reader its messages from a moment after it asks for them.
    ASSERT_TRUE(reader.heard([&] {
        shown[0].field->forceActiveFocus(Qt::TabFocusReason);
        shown[1].field->forceActiveFocus(Qt::TabFocusReason);
    }));

    // Tab comes to each field in turn.
    for (Card& card : shown) {
        SCOPED_TRACE(card.time.toStdString());
        reader.forget();
        card.field->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<test::ReadObject> place = reader.place();
            return place && place->focused && place->role == QStringLiteral("text") && !reader.said().isEmpty();
        }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
        card.heard = reader.said().constLast();
        EXPECT_TRUE(card.heard.contains(card.time)) << card.heard.toStdString();
    }
    EXPECT_NE(shown[0].heard, shown[1].heard);
}

} // namespace
} // namespace kestrove
