#include "links.h"

#include "test_support.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// Takes every address the desktop is asked to open, for the schemes it is installed for.
class Browser : public QObject {
    Q_OBJECT
public:
    Browser()
    {
        for (const char* scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
    }
    ~Browser() override
    {
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void take(const QUrl& url) { opened << url; }

private:
    static constexpr const char* schemes[] = { "http", "https", "file", "javascript", "kestrove", "data", "mailto", "ftp" };
};

TEST(Links, OpensOnlyWebAddressesThroughTheDesktop)
{
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        { "https://app.hubspot.com/contacts/123/record/0-3/456", true },
        { "http://example.com/listing?id=7", true },
        { "HTTPS://EXAMPLE.COM/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "kestrove://auth?code=abc", false },
        { "data:text/html,<script>alert(1)</script>", false },
        { "mailto:jo@example.com", false },
        { "ftp://example.com/file", false },
        { "https:example.com", false }, // no host
        { "//example.com/photo.jpg", false }, // no scheme of its own
        { "listing/7", false },
        { "", false },
    };
    const Browser browser;
    const Links* links = Links::shared();
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(links->open(url), c.opens) << c.address;
    }
    ASSERT_EQ(browser.opened.size(), 3);
    EXPECT_EQ(browser.opened[0], QUrl("https://app.hubspot.com/contacts/123/record/0-3/456"));
    EXPECT_EQ(browser.opened[1], QUrl("http://example.com/listing?id=7"));
    EXPECT_EQ(browser.opened[2].host(), "example.com");
}

TEST(Links, WebGivesAnAddressOrNothing)
{
    const struct {
        const char* text;
        const char* web;
    } cases[] = {
        { "https://cdn.example.com/cars/7.jpg", "https://cdn.example.com/cars/7.jpg" },
        { "  http://example.com/a?b=c \n", "http://example.com/a?b=c" },
        { "HTTPS://Example.com/Photo.JPG", "https://example.com/Photo.JPG" },
        { "https://example.com/my car.jpg", "https://example.com/my%20car.jpg" },
        { "file:///home/rep/photo.jpg", "" },
        { "javascript:alert(1)", "" },
        { "kestrove://auth?code=abc", "" },
        { "data:image/png;base64,iVBORw0KGgo=", "" },
        { "www.example.com/car.jpg", "" },
        { "/cars/7.jpg", "" },
        { "https://", "" },
        { "not a link", "" },
        { "   ", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Links::web(QString::fromUtf8(c.text)), QString::fromUtf8(c.web)) << c.text;
}

TEST(Links, AnInjectedOpenerSeesOnlyWebAddressesAndSpeaksForTheDesktop)
{
    QList<QUrl> seen;
    bool answer = false;
    Links::setOpener([&](const QUrl& url) {
        seen << url;
        return answer;
    });
    const Links* links = Links::shared();
    EXPECT_FALSE(links->open(QUrl("https://example.com/a"))); // the desktop could not open it
    answer = true;
    EXPECT_TRUE(links->open(QUrl("https://example.com/b")));
    EXPECT_FALSE(links->open(QUrl("file:///tmp/x")));
    Links::setOpener({});
    EXPECT_EQ(seen, (QList<QUrl> { QUrl("https://example.com/a"), QUrl("https://example.com/b") }));
}

} // namespace
} // namespace kestrove

#include "links_test.moc"
