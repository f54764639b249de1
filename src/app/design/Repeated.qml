import QtQuick

// A list in a layout's cell: its delegate made once for each entry of its model, one under
// another or side by side. Qt 6.4's layouts can read a delegate that a repeater has just freed
// when its list changes while they arrange, so a repeater never stands in a layout: its rows
// stand in a positioner here, and the layout sees only this item, sized to them.
//
//     Repeated {
//         Layout.fillWidth: true
//         spacing: Style.hairSpacing
//         model: rules.rows
//         WaitingRow { required property var modelData; person: modelData }
//     }
Item {
    id: list

    property alias model: repeater.model
    default property alias delegate: repeater.delegate
    readonly property alias count: repeater.count
    property real spacing: 0
    // Side by side, each centred in the height of the tallest; otherwise one under another.
    property bool horizontal: false
    // One under another: every row as wide as the list. Side by side: they share its width equally.
    property bool fill: !horizontal
    // Side by side: every one as tall as the tallest.
    property bool equalHeights: false
    // Side by side: where each stands in the height of the tallest. One under another, and not
    // filling: where each stands in the width of the widest.
    property alias verticalItemAlignment: placer.verticalItemAlignment
    property alias horizontalItemAlignment: placer.horizontalItemAlignment

    function itemAt(index) {
        return repeater.itemAt(index)
    }

    QtObject {
        id: internal
        // Bumped as rows come and go, so the sizes below are measured again.
        property int revision: 0
        readonly property real tallest: {
            revision
            return list.horizontal ? list.measure(false) : 0
        }

        // Rows are placed the moment the list or a row's size changes, not at the next frame: a
        // press right after a list appears lands on the row drawn under it.
        function place() {
            // A row may still change as the list is torn down.
            if (placer)
                placer.forceLayout()
        }
    }

    onWidthChanged: internal.place()

    // The room the rows ask for, along the list or across it, from their implicit sizes.
    function measure(along) {
        let size = 0
        let measured = 0
        for (let i = 0; i < repeater.count; ++i) {
            const row = repeater.itemAt(i)
            if (!row)
                continue
            const length = list.horizontal ? row.implicitWidth : row.implicitHeight
            const breadth = list.horizontal ? row.implicitHeight : row.implicitWidth
            size = along ? size + length + (measured > 0 ? list.spacing : 0) : Math.max(size, breadth)
            ++measured
        }
        return size
    }

    implicitWidth: {
        internal.revision
        return measure(horizontal)
    }
    // A list not yet given a width (in a section that is still shut) cannot place rows that take
    // their width from it: it asks for all of them, so the section can open to them.
    implicitHeight: {
        internal.revision
        return width > 0 ? placer.implicitHeight : measure(!horizontal)
    }

    Grid {
        id: placer

        width: list.width
        rows: list.horizontal ? 1 : -1
        columns: list.horizontal ? -1 : 1
        spacing: list.spacing
        verticalItemAlignment: Grid.AlignVCenter

        Repeater {
            id: repeater

            onItemAdded: (index, item) => {
                if (list.fill)
                    item.width = Qt.binding(() => list.horizontal
                        ? (list.width - (repeater.count - 1) * list.spacing) / Math.max(repeater.count, 1)
                        : list.width)
                if (list.horizontal && list.equalHeights)
                    item.height = Qt.binding(() => internal.tallest)
                item.widthChanged.connect(internal.place)
                item.heightChanged.connect(internal.place)
                item.visibleChanged.connect(internal.place)
                ++internal.revision
                internal.place()
            }
            onItemRemoved: (index, item) => {
                item.widthChanged.disconnect(internal.place)
                item.heightChanged.disconnect(internal.place)
                item.visibleChanged.disconnect(internal.place)
                ++internal.revision
                internal.place()
            }
        }
    }
}
