import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What a start of Kestrove tells the rep before the window of Kestrove is there: that it waits, or
// why it gave up. Plain controls only: the design's style reads the stored settings, and nothing of
// what Kestrove stores is read before the start holds the data folder.
Window {
    id: notice

    property string message
    // Still waiting (rather than given up).
    property bool waiting: true

    objectName: "startNotice"
    title: "Kestrove"
    flags: Qt.Dialog
    width: 400
    height: Math.max(140, column.implicitHeight + 40)
    color: palette.window

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            BusyIndicator {
                objectName: "busy"
                visible: notice.waiting
                running: visible
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                Accessible.ignored: true
            }
            Label {
                objectName: "message"
                Layout.fillWidth: true
                text: notice.message
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Item { Layout.fillHeight: true }

        Button {
            objectName: "close"
            Layout.alignment: Qt.AlignRight
            text: "Close"
            focus: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            // Said with the focus, as the window opens: the message is why the window is there.
            Accessible.description: notice.message
            Accessible.onPressAction: notice.close()
            onClicked: notice.close()
            Keys.onReturnPressed: notice.close()
            Keys.onEnterPressed: notice.close()
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: notice.close()
    }
}
