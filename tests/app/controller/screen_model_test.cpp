/*
 * Shows how a screen model takes a session and lets it go. QueueModel counts its follow() calls
 * and ties the filing queue's signal to its own changed(), while two spies count what the model
 * announces. The test then walks one model through set, set again, clear and set once more, so the
 * counts in each step build on those of the step before.
 */
#include "controller_fixture.h"
#include "screen_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// A screen model that shows the filing queue.
class QueueModel : public ScreenModel {
public:
    int follows = 0;

protected:
    void follow(SessionViewModel& session, QObject* context) override
    {
        ++follows;
        watch(session.filing(), &FilingState::queueChanged, context);
    }
};

TEST(ScreenModel, FollowsTheSessionSetAndLetsItGoWithIt)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    QueueModel model;
    QSignalSpy sessions(&model, &ScreenModel::sessionChanged);
    QSignalSpy changes(&model, &ScreenModel::changed);

    model.setSession(&session);
    model.setSession(&session); // the one held already: nothing
    EXPECT_EQ(model.session(), &session);
    EXPECT_EQ(model.follows, 1);
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_EQ(changes.count(), 1);

    session.filing()->setQueue({ 1, false, 0, 0 });
    EXPECT_EQ(changes.count(), 2);

    model.setSession(nullptr);
    EXPECT_EQ(model.session(), nullptr);
    EXPECT_EQ(sessions.count(), 2);
    EXPECT_EQ(changes.count(), 3);
    session.filing()->setQueue({ 2, false, 0, 0 });
    EXPECT_EQ(changes.count(), 3) << "the connections went with the session";

    model.setSession(&session);
    EXPECT_EQ(model.follows, 2);
    session.filing()->setQueue({ 3, false, 0, 0 });
    // Set, queue, cleared, set again and queue make five; a leftover first connection would make
    // it six.
    EXPECT_EQ(changes.count(), 5) << "one connection for the session set again, not two";
}

} // namespace
} // namespace kestrove
