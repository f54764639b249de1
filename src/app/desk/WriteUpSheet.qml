import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design
import Kestrove.Desk

// The write-up of a filed visit in a sheet of its own: the deal at the top, "Done", the deal in
// the CRM, and the write-up, scrolling, its text selectable. It keeps the account id it was made
// with.
Sheet {
    id: sheet
    objectName: "writeUpSheet"

    // The RecentlyFiled entry.
    required property var filed
    property string portalID

    // "Done", Escape or the window's close.
    signal finished()

    width: 620
    height: 620
    title: filedModel.displayName
    defaultButton: done
    onDismissed: sheet.finished()

    FiledModel {
        id: filedModel
        filed: sheet.filed
        portalID: sheet.portalID
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 22
            Layout.bottomMargin: 16
            spacing: 12

            CarThumbnail {
                Layout.alignment: Qt.AlignTop
                url: filedModel.image
                size: 52
            }

            // One line each: a wrapped line here left the reference where the unwrapped text ended.
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: Style.hairSpacing
                StyledText {
                    objectName: "name"
                    Layout.fillWidth: true
                    text: filedModel.displayName
                    elide: Text.ElideRight
                    size: Style.title
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
                StyledText {
                    Layout.fillWidth: true
                    visible: filedModel.description.length > 0
                    text: filedModel.description
                    elide: Text.ElideRight
                    size: Style.callout
                    color: Style.secondary
                }
                SelectableText {
                    text: filedModel.reference
                    font.family: Style.monoFamily
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Style.secondary
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: Style.spacing
                BorderedButton {
                    id: done
                    objectName: "done"
                    Layout.alignment: Qt.AlignRight
                    prominent: true
                    text: "Done"
                    onClicked: sheet.finished()
                }
                PlainButton {
                    objectName: "openInHubSpot"
                    Layout.alignment: Qt.AlignRight
                    visible: filedModel.page.length > 0
                    link: true
                    text: "Open in HubSpot"
                    fontSize: 12
                    weight: Font.Medium
                    onClicked: filedModel.openPage()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Style.quaternary
        }

        C.ScrollView {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            C.ScrollBar.vertical.policy: C.ScrollBar.AsNeeded

            contentHeight: body.implicitHeight + 48

            WriteUp {
                id: body
                x: 24
                y: 24
                width: scroller.availableWidth - 48
                narrative: filedModel.narrative
                selectable: true
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller.contentItem
    }
}
