#pragma once

#include "screen_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// A screen model told whether its screen is on display: one that reads what its screen shows
// reads only while it is.
class LoadingModel : public ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    // The screen is on display.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)

public:
    explicit LoadingModel(QObject* parent = nullptr);

    bool isShown() const { return shown_; }
    void setShown(bool shown);

Q_SIGNALS:
    void shownChanged();

protected:
    // Shown with a controller.
    bool active() const { return active_; }
    // The model has become active: appear() starts its reads on the controller it now reads.
    // disappear() comes when it stops being active, before appear() on another controller.
    virtual void appear(SessionViewModel& session);
    virtual void disappear();

private:
    void update();

    bool shown_ = false;
    bool active_ = false;
    QPointer<SessionViewModel> activeOn_;
};

} // namespace kestrove
