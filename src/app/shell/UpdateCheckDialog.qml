import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Shell

// The rep's own update check: what it is doing, the install's progress, and its outcome with "OK".
Sheet {
    id: dialog

    property UpdateCheck check: null

    objectName: "updateCheckDialog"
    title: "Check for Updates"
    width: 400
    height: 150
    shown: check !== null && check.open
    defaultButton: ok
    onDismissed: check.dismiss()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: Style.mediumSpacing

        StyledText {
            objectName: "text"
            Layout.fillWidth: true
            text: dialog.check ? dialog.check.text : ""
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            size: Style.callout
            font.weight: Font.Medium
            color: Style.primary
        }

        RowLayout {
            objectName: "progress"
            Layout.fillWidth: true
            visible: dialog.check !== null && dialog.check.percent >= 0
            spacing: Style.mediumSpacing

            ProgressLine {
                Layout.fillWidth: true
                value: dialog.check ? dialog.check.percent / 100 : 0
            }
            StyledText {
                objectName: "percent"
                text: dialog.check ? dialog.check.percentText : ""
                size: Style.footnote
                color: Style.secondary
            }
        }

        Item { Layout.fillHeight: true }

        BorderedButton {
            id: ok
            objectName: "ok"
            Layout.alignment: Qt.AlignRight
            visible: dialog.check !== null && dialog.check.finished
            text: "OK"
            prominent: true
            large: true
            onClicked: dialog.check.dismiss()
        }
    }
}
