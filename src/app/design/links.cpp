#include "links.h"

#include <QDesktopServices>
#include <QJSEngine>

#include <utility>

namespace kestrove {

namespace {

Links::Opener& opener()
{
    static Links::Opener current;
    return current;
}

} // namespace

bool Links::isWeb(const QUrl& url)
{
    // QUrl keeps schemes in lower case, so "HTTPS:" is caught too.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool Links::open(const QUrl& url) const
{
    if (!isWeb(url))
        return false;
    if (const Opener& open = opener())
        return open(url);
    return QDesktopServices::openUrl(url);
}

QString Links::web(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    return isWeb(url) ? url.toString(QUrl::FullyEncoded) : QString();
}

Links::Opener Links::setOpener(Opener replacement)
{
    return std::exchange(opener(), std::move(replacement));
}

Links* Links::shared()
{
    static Links* const instance = new Links;
    return instance;
}

Links* Links::create(QQmlEngine*, QJSEngine*)
{
    Links* links = shared();
    QJSEngine::setObjectOwnership(links, QJSEngine::CppOwnership);
    return links;
}

} // namespace kestrove
