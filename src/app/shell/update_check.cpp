/*
 * Holds what the update dialog shows and announces each change. show() stores a step with its
 * progress and problem, from which the texts are worked out on reading. dismiss() clears only the
 * open flag, so the last step stays readable.
 */
#include "update_check.h"

#include <algorithm>

namespace kestrove {

QString UpdateCheck::percentText() const
{
    if (step_ != Step::installing)
        return {};
    return QString::number(percent_) + QLatin1Char('%');
}

bool UpdateCheck::finished() const
{
    // Defined by the two running steps, so a step added to the enum counts as finished unless it
    // is named here.
    return step_ != Step::checking && step_ != Step::installing;
}

void UpdateCheck::show(Step step, int percent, const QString& problem)
{
    // 130 becomes 100 and -5 becomes 0; the comparison below uses the bounded value, so 130 after
    // 100 is no change.
    const int bounded = std::clamp(percent, 0, 100);
    // open_ is part of the test so that repeating the same step after a dismissal opens the dialog
    // again.
    if (open_ && step == step_ && bounded == percent_ && problem == problem_)
        return;
    open_ = true;
    step_ = step;
    percent_ = bounded;
    problem_ = problem;
    Q_EMIT changed();
}

void UpdateCheck::dismiss()
{
    if (!open_)
        return;
    open_ = false;
    Q_EMIT changed();
    Q_EMIT dismissed();
}

QString UpdateCheck::text(Step step, const QString& problem)
{
    switch (step) {
    case Step::checking:
        return QStringLiteral("Checking for updates…");
    case Step::installing:
        return QStringLiteral("Installing the update…");
    case Step::upToDate:
        return QStringLiteral("Kestrove is up to date.");
    case Step::installed:
        return QStringLiteral("The update is installed. Kestrove uses it from the next start.");
    case Step::failed:
        // The portal's own words; it may send none.
        return problem.isEmpty() ? QStringLiteral("The update could not be installed.") : problem;
    case Step::elsewhere:
        return QStringLiteral("Updates for Kestrove come from your system's software manager.");
    }
    return {};
}

} // namespace kestrove
