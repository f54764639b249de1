/*
 * Chooses the updater by whether the Flatpak info file exists, and answers the rep's check outside
 * a Flatpak.
 */
#include "update_facility.h"

#include "flatpak_updates.h"
#include "quiet_updates.h"

#include <QFileInfo>

namespace kestrove {

UpdateFacility* UpdateFacility::make(QuietUpdatesBox& box, const Options& options, QObject* parent)
{
    // options.bus() is called in this branch alone, so no bus connection is asked for outside a
    // Flatpak.
    if (QFileInfo::exists(options.flatpakInfo))
        return new FlatpakUpdates(box, options.bus(), parent);
    return new SystemUpdates(box, parent);
}

UpdateFacility::UpdateFacility(QuietUpdatesBox& box, QObject* parent)
    : QObject(parent), box_(box), check_(new UpdateCheck(this))
{
}

void SystemUpdates::checkForUpdates()
{
    box_.receivedAttention();
    check_->show(UpdateCheck::Step::elsewhere);
}

QCoro::Task<> SystemUpdates::close()
{
    co_return;
}

} // namespace kestrove
