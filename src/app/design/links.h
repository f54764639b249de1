#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace kestrove {

// The one way a screen opens an address in the browser. Addresses come from the CRM and the
// backend, so only web addresses (http and https, with a host) are ever handed to the desktop; a
// file, script, data or application link never is.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Hands an address to the desktop and says whether it took it.
    using Opener = std::function<bool(const QUrl&)>;

    // Whether `url` is an absolute http or https address with a host.
    static bool isWeb(const QUrl& url);

    // Opens `url` in the browser when it is a web address; false when it is not or the desktop
    // could not open it.
    Q_INVOKABLE bool open(const QUrl& url) const;
    // The web address a text from outside holds (white space around it ignored), or the empty
    // text when it holds none.
    Q_INVOKABLE static QString web(const QString& text);

    // Replaces the opener (by default the desktop's, through QDesktopServices); an empty one
    // restores the default. Gives the one it replaced. For tests.
    static Opener setOpener(Opener opener);

    // The instance QML sees; lives for the run.
    static Links* shared();
    static Links* create(QQmlEngine*, QJSEngine*);

private:
    using QObject::QObject;
};

} // namespace kestrove
