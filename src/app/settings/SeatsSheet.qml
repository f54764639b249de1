import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Settings

// The seats sheet's content: its title and "Done" over the counts, the adding of people and the
// roster. The roster loads each time the sheet opens; its state lasts as long as the sheet.
Item {
    id: sheet
    objectName: "seatsContent"

    required property SessionViewModel session
    readonly property alias doneButton: doneButton
    readonly property alias model: seatsModel
    readonly property alias question: takeBackSheet

    signal done()

    implicitWidth: 640
    implicitHeight: 560

    SeatsModel {
        id: seatsModel
        session: sheet.session
    }

    Component.onCompleted: seatsModel.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 22
            Layout.bottomMargin: 16
            StyledText {
                Layout.fillWidth: true
                text: "Seats and keys"
                size: Style.title
                font.weight: Font.DemiBold
                color: Style.primary
            }
            BorderedButton {
                id: doneButton
                objectName: "seatsDone"
                text: "Done"
                prominent: true
                onClicked: sheet.done()
            }
        }

        C.ScrollView {
            id: scroller
            objectName: "seatsScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: column.implicitHeight + 24
            C.ScrollBar.vertical.policy: C.ScrollBar.AlwaysOn

            ColumnLayout {
                id: column
                width: Math.min(620, scroller.availableWidth - 48)
                x: (scroller.availableWidth - width) / 2
                spacing: Style.sectionSpacing

                SeatCounts { seats: seatsModel }
                AddSomeone { seats: seatsModel }
                Roster { seats: seatsModel }
            }
        }
    }

    // The keyboard's place stays in view (in the list of people to tick too), and the page keys
    // scroll.
    ScrollFollow {
        flickable: scroller.contentItem
    }

    // The question before one's own seat or the owner's is taken back.
    Sheet {
        id: takeBackSheet
        objectName: "takeBackSheet"
        title: seatsModel.confirming === undefined ? "" : seatsModel.confirming.title
        width: 400
        height: 170
        shown: seatsModel.confirming !== undefined
        defaultButton: cancel
        onDismissed: seatsModel.cancelTakeBack()

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 22
            spacing: Style.spacing
            StyledText {
                objectName: "takeBackTitle"
                Layout.fillWidth: true
                text: seatsModel.confirming === undefined ? "" : seatsModel.confirming.title
                wrapMode: Text.Wrap
                size: Style.headline
                font.weight: Font.DemiBold
                color: Style.primary
            }
            StyledText {
                Layout.fillWidth: true
                text: seatsModel.confirming === undefined ? "" : seatsModel.confirming.message
                wrapMode: Text.Wrap
                size: Style.body
                color: Style.secondary
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Style.mediumSpacing
                BorderedButton {
                    id: cancel
                    objectName: "cancelTakeBack"
                    text: "Cancel"
                    onClicked: seatsModel.cancelTakeBack()
                }
                BorderedButton {
                    objectName: "confirmTakeBack"
                    text: "Take the seat back"
                    color: Style.recording
                    onClicked: seatsModel.confirmTakeBack()
                }
            }
        }
    }
}
