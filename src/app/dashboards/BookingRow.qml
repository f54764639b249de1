import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// One of today's bookings: the car (opens the listing), the customer with the booked time and
// whether they are here, the deal's link and the car, Start and the row's menu.
RowLayout {
    id: row

    property SessionViewModel session
    // A row of TodayBookingsModel.hours.
    property var booking
    // Start can be pressed (TodayBookingsModel.canStart).
    property bool canStart
    signal start()

    objectName: "booking"
    spacing: 11

    PlainButton {
        objectName: "thumbnail"
        Accessible.name: "Open the listing for " + row.booking.name
        enabled: row.booking.listing.toString().length > 0
        help: enabled ? "Open the listing" : ""
        opacity: 1
        contentItem: CarThumbnail {
            url: row.booking.image
            size: 40
        }
        onClicked: Links.open(row.booking.listing)
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Style.hairSpacing

        RowLayout {
            spacing: Style.smallSpacing
            StyledText {
                objectName: "name"
                text: row.booking.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Style.primary
                size: Style.callout
            }
            StyledText {
                objectName: "time"
                visible: row.booking.time !== undefined
                text: row.booking.time ?? ""
                color: Style.secondary
                size: 10.5
            }
            Rectangle {
                objectName: "here"
                visible: row.booking.arrived
                width: hereText.implicitWidth + 12
                height: hereText.implicitHeight + 2
                radius: height / 2
                color: Qt.rgba(Style.good.r, Style.good.g, Style.good.b, 0.15)
                StyledText {
                    id: hereText
                    anchors.centerIn: parent
                    text: "here"
                    color: Style.good
                    size: Style.caption
                    font.weight: Font.Medium
                }
            }
        }

        RowLayout {
            spacing: Style.smallSpacing
            PlainButton {
                objectName: "reference"
                readonly property bool linked: row.booking.dealPage !== undefined
                // Without a CRM page the reference is plain text.
                enabled: linked
                opacity: down ? 0.6 : 1
                text: row.booking.reference
                mono: true
                fontSize: 11
                weight: Font.Medium
                link: linked
                help: linked ? "Open the deal in HubSpot" : ""
                onClicked: Links.open(row.booking.dealPage)
            }
            StyledText {
                objectName: "description"
                Layout.fillWidth: true
                visible: row.booking.description !== undefined
                text: row.booking.description ?? ""
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Style.secondary
                size: Style.footnote
            }
        }
    }

    // Pushes Start and the menu to the trailing edge.
    Item { Layout.fillWidth: true }

    PlainButton {
        id: start
        objectName: "start"
        enabled: row.canStart
        symbol: "waveform"
        symbolSize: 9.5
        text: "Start"
        Accessible.name: "Start " + row.booking.name
        fontSize: 11
        weight: Font.Medium
        color: "white"
        spacing: Style.tightSpacing
        leftPadding: 9
        rightPadding: 9
        topPadding: 5
        bottomPadding: 5
        help: row.booking.startHelp
        background: Rectangle {
            radius: height / 2
            color: Style.recording
        }
        onClicked: row.start()
    }

    // Pressed from the keyboard, Start is disabled as the recording starts: the row's menu, the
    // control after it, takes the focus rather than the window's top.
    FocusHandOver { from: start; to: menu }

    MenuButton {
        id: menu
        objectName: "menu"
        Accessible.name: "More for " + row.booking.name
        Layout.preferredWidth: 22
        symbol: "ellipsis"
        fontSize: 12
        weight: Font.DemiBold
        color: Style.secondary
        entries: row.booking.menu
        onPicked: (entry) => row.act(entry)
    }

    function act(item) {
        if (item === "Mark as no show")
            row.session.markNoShow(row.booking.deal, false)
        else if (item === "Attempting rebook")
            row.session.markNoShow(row.booking.deal, true)
        else if (item === "Open the deal in HubSpot")
            Links.open(row.booking.dealPage)
        else if (item === "Open the listing")
            Links.open(row.booking.listing)
    }
}
