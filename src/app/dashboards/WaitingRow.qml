import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// One customer waiting on the floor: how long they have waited (or since they were greeted), the
// car, the name with who greeted them or when they came in, the deal's link and state, Start for
// one nobody has greeted, and a menu.
Item {
    id: row

    property SessionViewModel session
    // The customer (a WaitingCustomerRecord).
    property var person
    property date now

    readonly property bool hovering: hover.hovered
    // Whether the deal has a CRM page to open (none while the build names no CRM account).
    readonly property bool linked: rules.dealPage.toString().length > 0

    implicitHeight: line.implicitHeight + 18
    implicitWidth: line.implicitWidth + 24

    WaitingRowModel {
        id: rules
        session: row.session
        person: row.person
        now: row.now
    }

    readonly property color tone: Style[rules.tone]

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.hovering ? Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.045) : "transparent"
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 13

        Rectangle {
            objectName: "badge"
            Layout.preferredWidth: 46
            Layout.preferredHeight: 42
            radius: 10
            color: Qt.rgba(row.tone.r, row.tone.g, row.tone.b, 0.12)

            Column {
                anchors.centerIn: parent
                StyledText {
                    objectName: "minutes"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: rules.minutes
                    color: row.tone
                    // Figures of even width, so the badge holds still as the minutes go by.
                    mono: true
                    size: Style.title
                    font.weight: Font.DemiBold
                }
                StyledText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "min"
                    color: row.tone
                    opacity: 0.75
                    size: Style.micro
                }
            }
        }

        PlainButton {
            objectName: "photo"
            Accessible.name: "Open the listing for " + rules.name
            enabled: rules.listing.toString().length > 0
            help: enabled ? "Open the listing" : ""
            opacity: 1
            contentItem: CarThumbnail {
                url: rules.image
                size: 42
            }
            onClicked: Links.open(rules.listing)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            StyledText {
                objectName: "name"
                Layout.fillWidth: true
                text: rules.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Style.primary
                size: 13.5
                font.weight: Font.Medium
            }

            Row {
                spacing: 5

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Style.tightSpacing
                    Icon {
                        objectName: "greetedSymbol"
                        visible: rules.greeted
                        anchors.verticalCenter: parent.verticalCenter
                        name: "person-check"
                        size: 10.5
                        color: Style.good
                    }
                    StyledText {
                        objectName: "status"
                        anchors.verticalCenter: parent.verticalCenter
                        text: rules.status
                        color: rules.greeted ? Style.good : Style.secondary
                        size: rules.greeted ? 10.5 : Style.footnote
                        font.weight: rules.greeted ? Font.Medium : Font.Normal
                    }
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "·"
                    color: Style.quaternary
                    size: Style.footnote
                }
                PlainButton {
                    objectName: "reference"
                    anchors.verticalCenter: parent.verticalCenter
                    // Without a CRM page the reference is plain text.
                    enabled: row.linked
                    opacity: down ? 0.6 : 1
                    text: rules.reference
                    mono: true
                    fontSize: 10.5
                    weight: Font.Medium
                    link: row.linked
                    help: row.linked ? "Open the deal in HubSpot" : ""
                    onClicked: Links.open(rules.dealPage)
                }
                StyledText {
                    visible: rules.state !== undefined
                    anchors.verticalCenter: parent.verticalCenter
                    text: "·"
                    color: Style.quaternary
                    size: Style.footnote
                }
                StyledText {
                    objectName: "state"
                    visible: rules.state !== undefined
                    anchors.verticalCenter: parent.verticalCenter
                    text: rules.state ?? ""
                    color: Style.secondary
                    size: 10.5
                }
            }
        }

        PlainButton {
            id: start
            objectName: "start"
            visible: !rules.greeted
            enabled: rules.canStart
            text: "Start"
            Accessible.name: "Start " + rules.name
            fontSize: 11.5
            weight: Font.DemiBold
            color: "white"
            leftPadding: 13
            rightPadding: 13
            topPadding: 6
            bottomPadding: 6
            help: rules.startHelp
            background: Rectangle {
                radius: height / 2
                color: Style.recording
            }
            onClicked: rules.start()
        }

        // Pressed from the keyboard, Start is disabled as the recording starts and hidden once the
        // customer is greeted: the row's menu, the control after it, takes the focus.
        FocusHandOver { from: start; to: more }

        MenuButton {
            id: more
            objectName: "menu"
            Accessible.name: "More for " + rules.name
            Layout.preferredWidth: 20
            symbol: "ellipsis"
            fontSize: 12
            weight: Font.DemiBold
            color: Style.secondary
            opacity: row.hovering || menu.visible ? 1 : 0.45
            entries: rules.menu
            onPicked: (entry) => {
                if (entry === "Test drive done")
                    rules.markDone()
                else if (entry === "Open the deal in HubSpot")
                    Links.open(rules.dealPage)
            }
        }
    }
}
