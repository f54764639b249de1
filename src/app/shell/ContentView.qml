import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrove.Boards
import Kestrove.Builder
import Kestrove.Controller
import Kestrove.Dashboards
import Kestrove.Design
import Kestrove.Desk
import Kestrove.Settings
import Kestrove.Shell

// The main window: its background and colour wash, the header, the tool tabs, the engine set-up
// banner and the page of the selected tool, and the window's four sheets.
//
// Each screen gets what it uses of `session` (the controller) and of this view. The header, the
// tool tabs and the settings get `contentView` (this item) to set `showingSettings`,
// `showingLosses` and `tool`.
Item {
    id: view

    required property SessionViewModel session
    // The seat session whose tier decides the tools.
    property QtObject seatSession: KestroveApp.seatSession

    property bool showingSettings: false
    property bool showingLosses: false
    property string tool: "record"

    readonly property bool recording: contentModel.recording
    readonly property alias appointmentID: contentModel.appointmentID

    ContentModel {
        id: contentModel
        session: view.session
    }

    // A tier that no longer grants the tool shown sends the window back to the record page.
    Connections {
        target: view.seatSession
        function onStateChanged() {
            view.tool = Tools.afterPlanChange(view.tool, view.seatSession)
        }
    }

    Rectangle {
        objectName: "solidBackground"
        anchors.fill: parent
        visible: contentModel.solidBackground
        color: Style.page
    }

    Backdrop {
        objectName: "backdrop"
        visible: !contentModel.solidBackground
    }

    // The wash: the tint at the top fading to clear at the middle, red while recording.
    Rectangle {
        id: wash
        objectName: "wash"
        property color tint: view.recording ? Style.recording : Style.accent
        Behavior on tint {
            ColorAnimation { duration: 600; easing.type: Easing.InOutQuad }
        }
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: parent.height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(wash.tint.r, wash.tint.g, wash.tint.b, 0.055) }
            GradientStop { position: 1; color: Qt.rgba(wash.tint.r, wash.tint.g, wash.tint.b, 0) }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Header {
            objectName: "header"
            Layout.fillWidth: true
            session: view.session
            contentView: view
        }

        ToolTabs {
            objectName: "toolTabs"
            Layout.fillWidth: true
            contentView: view
            appointmentID: view.appointmentID
        }

        SetupBanner {
            objectName: "setupBanner"
            Layout.fillWidth: true
            session: view.session
        }

        Loader {
            id: page
            objectName: "page"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // One page for each tool, made afresh each time its tool is chosen, so its own state
            // starts anew; the web tools share one, which makes a new view for each address.
            sourceComponent: ({
                record: recordPage,
                dashboard: dashboardPage,
                deal: dealPage,
                aged: webPage,
                championship: webPage,
                manager: managerPage,
                iphone: phonePage,
                more: morePage
            })[view.tool] ?? null
        }
    }

    // The record page follows the keyboard and takes the page keys.
    ScrollFollow {
        // While the tool changes the loader can still hold the page before, which has no contentItem.
        flickable: view.tool === "record" && page.item ? page.item.contentItem ?? null : null
    }

    // Where the keys go when a sheet closes and the control that opened it has gone: the record
    // button, while the record page shows.
    function keysBack() {
        return page.item ? page.item.recordButton ?? null : null
    }

    Component {
        id: recordPage
        ScrollView {
            id: recordScroll
            objectName: "recordScroll"
            contentWidth: availableWidth
            readonly property Item recordButton: recordContent.recordButton

            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            RecordPage {
                id: recordContent
                width: parent.width
                session: view.session
                seatSession: view.seatSession
            }
        }
    }

    Component {
        id: dashboardPage
        DashboardView { session: view.session }
    }

    Component {
        id: dealPage
        BuilderView { session: view.session }
    }

    Component {
        id: webPage
        ToolPage {
            tool: view.tool
            appointmentID: view.appointmentID
        }
    }

    Component {
        id: managerPage
        ManagerView { session: view.session }
    }

    Component {
        id: phonePage
        ComingToPhone { }
    }

    Component {
        id: morePage
        MoreView { session: view.session }
    }

    // The sheets, in this order: settings, commitments, unplaced recordings, drill-down.
    Sheet {
        objectName: "settingsSheet"
        keysBack: view.keysBack
        title: "Settings"
        width: 740
        height: 540
        shown: view.showingSettings
        onDismissed: view.showingSettings = false
        Loader {
            anchors.fill: parent
            active: view.showingSettings
            sourceComponent: SettingsView {
                session: view.session
                contentView: view
            }
        }
    }

    Sheet {
        objectName: "commitmentsSheet"
        keysBack: view.keysBack
        title: "Before this files"
        width: 480
        height: 560
        shown: contentModel.showsCommitments
        // However it goes, what it holds is committed; the controller then clears `confirming`.
        // It names the visit the rep saw on it, so that a dismissal never commits the next one.
        onDismissed: contentModel.commitmentsDismissed(commitments.item ? commitments.item.model.seen() : undefined)
        Loader {
            id: commitments
            anchors.fill: parent
            active: contentModel.showsCommitments
            sourceComponent: CommitmentsSheet { session: view.session }
        }
    }

    Sheet {
        objectName: "unplacedSheet"
        keysBack: view.keysBack
        title: "Waiting on you"
        width: 520
        height: 520
        shown: contentModel.showsUnplaced
        onDismissed: contentModel.unplacedDismissed()
        Loader {
            anchors.fill: parent
            active: contentModel.showsUnplaced
            sourceComponent: UnplacedSheet { session: view.session }
        }
    }

    Sheet {
        objectName: "drilldownSheet"
        keysBack: view.keysBack
        title: drilldown.item ? drilldown.item.model.title : ""
        width: 560
        height: 600
        shown: contentModel.showsDrilldown
        onDismissed: contentModel.drilldownDismissed()
        Loader {
            id: drilldown
            objectName: "drilldownContent"
            anchors.fill: parent
            active: contentModel.showsDrilldown
            sourceComponent: DrilldownSheet {
                session: view.session
                drilldown: contentModel.drilldown
                // Named in full: the sheet's own `model` would shadow it.
                portalID: contentModel.portalID
            }
        }
    }
}
