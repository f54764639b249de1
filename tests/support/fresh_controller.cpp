/*
 * Gives each test a controller on new fakes over a temporary data root: fakes() must come before
 * make(), which uses the fixture it built, and release() tears both down.
 */
#include "fresh_controller.h"

#include "links.h"

#include "support/data_root.h"

#include <QUrl>

#include <optional>
#include <utility>

namespace kestrove::test {

FreshController::FreshController()
{
    Links::setOpener([this](const QUrl& url) {
        opened_.append(url.toString(QUrl::FullyEncoded));
        return true;
    });
}

FreshController::~FreshController()
{
    release();
    // The opener captures this object, so it must not outlive it.
    Links::setOpener({});
}

ControllerFixture& FreshController::fakes(bool connected)
{
    release();
    root_ = std::make_unique<QTemporaryDir>();
    DataRoot::setPath(root_->path());
    fixture_ = std::make_unique<ControllerFixture>();
    if (connected)
        fixture_->keychain->put(QStringLiteral("hubspot-token"), QStringLiteral("pat-1"));
    return *fixture_;
}

SessionViewModel& FreshController::make()
{
    SessionViewModel& session = fixture_->make();
    session.setChosenSite(std::nullopt);
    ControllerFixture::settle();
    return session;
}

void FreshController::release()
{
    // The fixture goes first, while its directory still exists; root_.reset() then deletes that
    // directory.
    fixture_.reset();
    DataRoot::reset();
    root_.reset();
    opened_.clear();
}

QStringList FreshController::takeOpened()
{
    return std::exchange(opened_, {});
}

} // namespace kestrove::test
