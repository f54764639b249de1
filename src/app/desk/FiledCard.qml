import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Desk

// A visit filed on its deal: who, which car, the deal reference and how it ended, with its
// write-up, the deal in the CRM and a cross that takes the card away.
Card {
    id: card

    required property SessionViewModel session
    // The RecentlyFiled entry.
    required property var filed
    property bool reading: false

    tint: Style.good

    FiledModel {
        id: filedModel
        session: card.session
        filed: card.filed
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 13

        CarThumbnail {
            Layout.alignment: Qt.AlignTop
            url: filedModel.image
            size: 62
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 7
                Icon {
                    name: "checkmark-circle"
                    size: 12
                    color: Style.good
                }
                StyledText {
                    objectName: "name"
                    Layout.fillWidth: true
                    text: filedModel.displayName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    size: Style.headline
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
            }

            StyledText {
                objectName: "description"
                Layout.fillWidth: true
                visible: filedModel.description.length > 0
                text: filedModel.description
                elide: Text.ElideRight
                maximumLineCount: 1
                size: Style.callout
                color: Style.secondary
            }

            RowLayout {
                Layout.topMargin: 1
                spacing: Style.spacing
                SelectableText {
                    objectName: "reference"
                    text: filedModel.reference
                    font.family: Style.monoFamily
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Style.secondary
                }
                Rectangle {
                    objectName: "outcomePill"
                    visible: filedModel.hasOutcome
                    implicitWidth: pill.implicitWidth + 18
                    implicitHeight: pill.implicitHeight + 6
                    radius: height / 2
                    color: Qt.rgba(Style.good.r, Style.good.g, Style.good.b, 0.14)
                    StyledText {
                        id: pill
                        anchors.centerIn: parent
                        text: filedModel.outcome
                        size: Style.footnote
                        font.weight: Font.Medium
                        color: Style.good
                    }
                }
            }
        }

        // Its controls say which visit, as several cards stand one under another.
        PlainButton {
            objectName: "close"
            Accessible.name: "Close the visit for " + filedModel.displayName
            Layout.alignment: Qt.AlignTop
            symbol: "xmark"
            symbolSize: 11
            color: Style.tertiary
            padding: 5
            onClicked: filedModel.close()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.5
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 9

        StyledText {
            Layout.fillWidth: true
            text: "Recording, transcript and notes are on the deal."
            wrapMode: Text.Wrap
            size: Style.body
            color: Style.secondary
        }

        SmallButton {
            objectName: "readWriteUp"
            visible: filedModel.showsWriteUp
            symbol: "document"
            text: "Read the write-up"
            Accessible.name: text + " for " + filedModel.displayName
            onClicked: card.reading = true
        }

        SmallButton {
            objectName: "openInHubSpot"
            visible: filedModel.page.length > 0
            symbol: "open-in-browser"
            text: "Open in HubSpot"
            Accessible.name: "Open the deal for " + filedModel.displayName + " in HubSpot"
            onClicked: filedModel.openPage()
        }
    }

    // Made when opened, with the account id of that moment.
    Loader {
        objectName: "writeUpSheet"
        active: card.reading
        sourceComponent: WriteUpSheet {
            filed: card.filed
            shown: true
            onFinished: card.reading = false
            Component.onCompleted: portalID = filedModel.portalID
        }
    }

    component SmallButton: PlainButton {
        id: small
        fontSize: 12
        symbolSize: 10
        weight: Font.Medium
        color: Style.accent
        leftPadding: 11
        rightPadding: 11
        topPadding: 6
        bottomPadding: 6
        background: Rectangle {
            radius: height / 2
            antialiasing: true
            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.1)
        }
    }
}
