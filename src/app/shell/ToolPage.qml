import QtQuick
import Kestrove.Shell

// A web tool's page: the tool's own site in an embedded browser, in a new view for each tool.
Item {
    id: toolPage

    property string tool
    property var appointmentID

    readonly property string address: Tools.webAddress(tool)
    readonly property Item web: views.count > 0 ? views.itemAt(0) : null

    // A new address, a new view: the other tool's pages and history are not carried over.
    Repeater {
        id: views
        model: toolPage.address !== "" ? [toolPage.address] : []
        ToolWeb {
            required property string modelData
            width: toolPage.width
            height: toolPage.height
            address: modelData
            appointmentID: toolPage.appointmentID
        }
    }
}
