/*
 * Runs the ToolWeb view in a real window against pages from a FakeHttpServer, to check when it
 * fills in an appointment ID and where it lets new windows go. Each test scripts its pages first,
 * then open() builds the view, sends it to a path and returns its coordinator. Results are read
 * from the coordinator's filled signal and fillPending property, from the page's title, and from
 * the view's address and the list of those it visited.
 */
#include "tool_web.h"

#include "controller_fixture.h"
#include "fake_http_server.h"
#include "app_modules.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// The embedded browser must be readied before the application object, which the shared test
// main makes.
const bool webToolsReady = [] {
    // This initialiser belongs to a namespace-scope constant, which is what puts the call ahead of
    // main; SetUp checks its result.
    prepareWebTools();
    return true;
}();

using fakes::Answer;
using fakes::FakeHttpServer;

Answer html(const QByteArray& body)
{
    return Answer::text(200, "<!doctype html><html><body>" + body + "</body></html>", "text/html; charset=utf-8");
}

// A web tool's page in a window of its own, on a site served by a fake.
class ToolWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(webToolsReady);
        importApplicationModules(engine);
        window.resize(800, 600);
        window.show();
    }

    // Opens the tool at `path` of the fake site with `id` as the car's appointment id.
    QObject* open(const QString& path, const QVariant& id, const QUrl& toolAddress = {})
    {
        QQmlComponent component(&engine);
        // Every address the view goes to, in order.
        component.setData("import QtWebEngine\nimport Kestrove.Shell\n"
                          "ToolWeb {\n"
                          "  property var visited: []\n"
                          "  property int finished: 0\n"
                          "  onUrlChanged: visited.push(String(url))\n"
                          "  onLoadingChanged: (r) => { if (r.status === WebEngineView.LoadSucceededStatus) finished++ }\n"
                          "}",
            QUrl());
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The tool's own address is separate from the page opened, which is always on the fake
        // site. By default both share an origin; passing another toolAddress makes the page a
        // foreign one.
        const QUrl address = toolAddress.isEmpty() ? site.base().resolved(QUrl("/")) : toolAddress;
        // The address and the id are set as the view is created, so both are in place before the
        // url below starts a load.
        web.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { "address", address }, { "appointmentID", id } })));
        EXPECT_TRUE(web);
        // EXPECT_TRUE does not leave the function, so this return avoids using a null view; the
        // caller's ASSERT_TRUE on the coordinator then ends the test.
        if (!web)
            return nullptr;
        web->setParentItem(window.contentItem());
        web->setSize(window.size());
        web->setProperty("url", site.base().resolved(QUrl(path)));
        return web->property("coordinator").value<QObject*>();
    }

    QString title() const { return web->property("title").toString(); }
    QUrl url() const { return web->property("url").toUrl(); }

    // Waits for a page load to finish well.
    bool loaded()
    {
        // The view counts its finished loads, so one that ended before this call is seen too,
        // which waiting for a signal would miss.
        return test::ControllerFixture::waitUntil([this] { return web->property("finished").toInt() > 0; });
    }

    FakeHttpServer site;
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last and so destroyed first, while the window showing it, the engine that made it
    // and the site it loads from still exist.
    std::unique_ptr<QQuickItem> web;
};

// The page reports what it did in its title.
const QByteArray form = R"HTML(
  <script>function did(what) { document.title = what; }</script>
  <button onclick="did('download')">Download</button>
  <label>Region <input name="region"></label>
  <label for="appt">Appointment ID</label><input id="appt" name="appointmentId">
  <button onclick="did('loaded ' + document.getElementById('appt').value)">Load</button>
)HTML";

TEST_F(ToolWebTest, FillsTheAppointmentFieldAndPressesLoadNotDownload)
{
    // The form puts a Download button and a Region field ahead of the ones wanted. The title
    // "loaded AP-42" can only come from Load pressed after the id went into the appointment field;
    // an id put into Region would leave it at "loaded " with nothing after it.
    site.script("GET", "/", html(form));
    QObject* coordinator = open("/", "AP-42");
    ASSERT_TRUE(coordinator);
    QSignalSpy filled(coordinator, SIGNAL(filled(QString)));
    ASSERT_TRUE(filled.wait(20000));
    EXPECT_EQ(filled[0][0].toString(), "filled and loaded");
    EXPECT_TRUE(test::ControllerFixture::waitUntil([this] { return title() == "loaded AP-42"; })) << title().toStdString();
}

TEST_F(ToolWebTest, LeavesAFieldThatHoldsText)
{
    site.script("GET", "/", html(R"HTML(<input name="stock" value="typed"><button onclick="document.title='loaded'">Load</button>)HTML"));
    QObject* coordinator = open("/", "AP-42");
    ASSERT_TRUE(coordinator);
    QSignalSpy filled(coordinator, SIGNAL(filled(QString)));
    ASSERT_TRUE(filled.wait(20000));
    // The signal comes even when nothing was filled, with the outcome as its text, so the test can
    // tell a field left alone from a script that never ran.
    EXPECT_EQ(filled[0][0].toString(), "no empty field");
    EXPECT_NE(title(), "loaded");
}

TEST_F(ToolWebTest, APageOfAnotherOriginIsNotFilled)
{
    site.script("GET", "/", html(form));
    // The tool lives elsewhere: this page is a third party's (a sign-in page, say).
    QObject* coordinator = open("/", "AP-42", QUrl("http://localhost:1/"));
    ASSERT_TRUE(coordinator);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(url(), site.base().resolved(QUrl("/")));
    // Read only after the page has loaded, since before that a false would not show that this page
    // had been passed over.
    EXPECT_FALSE(coordinator->property("fillPending").toBool());
}

TEST_F(ToolWebTest, NewWindowsOfWebAddressesOpenInTheSameView)
{
    // The page asks for two windows: first one with a scheme of its own, which must go nowhere,
    // then a web path, which must replace the page in this view.
    site.script("GET", "/", html(R"HTML(<script>window.open("kestrove-test://elsewhere"); window.open("/second");</script>)HTML"));
    site.script("GET", "/second", html("<script>document.title = 'second';</script>"));
    QObject* coordinator = open("/", QVariant());
    ASSERT_TRUE(coordinator);
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return title() == "second"; }));
    EXPECT_EQ(url(), site.base().resolved(QUrl("/second")));
    const QStringList visited = web->property("visited").toStringList();
    ASSERT_FALSE(visited.isEmpty());
    EXPECT_EQ(visited.last(), url().toString());
    // The final address alone would hide a short visit to the other scheme that /second then
    // replaced, so every address the view went through is checked.
    for (const QString& each : visited)
        EXPECT_FALSE(each.startsWith("kestrove-test")) << each.toStdString();
}

} // namespace
} // namespace kestrove
