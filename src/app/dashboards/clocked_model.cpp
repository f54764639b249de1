#include "clocked_model.h"

namespace kestrove {

ClockedModel::ClockedModel(QObject* parent) : LoadingModel(parent), now_(QDateTime::currentDateTime())
{
}

void ClockedModel::setNow(const QDateTime& now)
{
    if (now_ == now)
        return;
    now_ = now;
    Q_EMIT nowChanged();
    Q_EMIT changed();
}

} // namespace kestrove
