#pragma once

// A controller on fresh fakes in a data root of its own, for the stages of the QML tests, which
// make one anew for each test:
//
//     test::FreshController fresh;
//     test::ControllerFixture& fakes = fresh.fakes(true); // new fakes with a CRM key, no controller
//     fakes.hubspot.script(...);                          // what the test needs of them
//     SessionViewModel& session = fresh.make();           // the controller on them, settled
//
// The addresses the screens hand to the desktop are kept for the test (opened()).

#include "controller_fixture.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kestrove::test {

class FreshController {
public:
    FreshController();
    ~FreshController();
    FreshController(const FreshController&) = delete;
    FreshController& operator=(const FreshController&) = delete;

    // Ends the controller there is, then gives new fakes in a new data root (so nothing an earlier
    // test stored is read), with a CRM key when `connected`.
    ControllerFixture& fakes(bool connected);
    // Builds the controller on the fakes, with no showroom chosen (the user defaults outlive a
    // test), and lets its first tasks run.
    SessionViewModel& make();
    // Ends the controller and its fakes.
    void release();

    // The fakes (and the controller once made); null after release().
    ControllerFixture* fixture() const { return fixture_.get(); }
    SessionViewModel& session() const { return *fixture_->session; }

    // The addresses handed to the desktop so far.
    const QStringList& opened() const { return opened_; }
    QStringList takeOpened();

private:
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<ControllerFixture> fixture_;
    QStringList opened_;
};

} // namespace kestrove::test
