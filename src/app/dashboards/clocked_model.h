#pragma once

#include "loading_model.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// A dashboard's screen model that reads at the screen's notion of the present, which the screen
// moves on. Dates are read in the system's zone and texts written in the default locale.
class ClockedModel : public LoadingModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)

public:
    explicit ClockedModel(QObject* parent = nullptr);

    QDateTime now() const { return now_; }
    void setNow(const QDateTime& now);

    static QTimeZone zone() { return QTimeZone::systemTimeZone(); }
    static QLocale locale() { return QLocale(); }

Q_SIGNALS:
    void nowChanged();

private:
    QDateTime now_;
};

} // namespace kestrove
