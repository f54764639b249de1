import QtQuick
import QtQuick.Layouts
import QtTest
import Kestrove.Design

// The design system's list for a layout's cell: rows placed the moment the list changes, sized
// as the layout would size them, and the layout given the room they need.
TestCase {
    id: suite
    name: "Repeated"
    when: windowShown
    visible: true
    width: 400
    height: 600

    property var pressed: []

    Component {
        id: screenComponent
        Item {
            id: screen
            property var rows: []
            property bool open: true
            property alias list: list
            property alias section: section
            width: 300
            height: 500

            ColumnLayout {
                width: screen.width
                spacing: 6

                Rectangle { Layout.fillWidth: true; implicitHeight: 30; color: "grey" }

                // A section that opens to its rows' height, hidden while shut.
                Item {
                    id: section
                    Layout.fillWidth: true
                    implicitHeight: screen.open ? column.implicitHeight : 0
                    visible: height > 0
                    clip: true

                    ColumnLayout {
                        id: column
                        width: section.width
                        spacing: 0

                        Repeated {
                            id: list
                            Layout.fillWidth: true
                            spacing: 4
                            model: screen.rows

                            // A divider over a row that takes the press, as the screens' rows are.
                            ColumnLayout {
                                required property var modelData
                                objectName: "row" + modelData
                                spacing: 0
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "black" }
                                MouseArea {
                                    Layout.fillWidth: true
                                    implicitHeight: 20 + 2 * modelData
                                    onClicked: suite.pressed.push(modelData)
                                }
                            }
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 30; color: "grey" }
            }
        }
    }

    Component {
        id: tilesComponent
        RowLayout {
            id: line
            property var tiles: []
            property alias list: list
            width: 330
            spacing: 8

            Repeated {
                id: list
                Layout.fillWidth: true
                horizontal: true
                fill: true
                equalHeights: true
                spacing: 10
                model: line.tiles

                Rectangle {
                    required property var modelData
                    implicitWidth: 40
                    implicitHeight: modelData
                }
            }
            Rectangle { implicitWidth: 20; implicitHeight: 10 }
        }
    }

    // Whoever watches a row may change the list while its rows are being placed.
    Component {
        id: restlessComponent
        ColumnLayout {
            id: restless
            property int changes: 0
            property alias list: list
            width: 200
            spacing: 0

            Repeated {
                id: list
                Layout.fillWidth: true
                spacing: 2
                model: [1, 2, 3]

                Rectangle {
                    required property var modelData
                    implicitHeight: 10 + modelData
                    onYChanged: {
                        if (restless.changes > 0) {
                            --restless.changes
                            list.model = list.count > 2 ? [4, 5] : [6, 7, 8, 9]
                        }
                    }
                }
            }
        }
    }

    // A model whose rows move, as a list model moves them: no row is added or taken away.
    Component {
        id: movingComponent
        ColumnLayout {
            property alias list: list
            property alias entries: entries
            width: 200
            spacing: 0

            ListModel {
                id: entries
                ListElement { size: 10 }
                ListElement { size: 20 }
                ListElement { size: 30 }
                ListElement { size: 40 }
            }

            Repeated {
                id: list
                Layout.fillWidth: true
                spacing: 3
                model: entries

                Rectangle {
                    required property int size
                    implicitHeight: size
                }
            }
        }
    }

    function init() {
        pressed = []
    }

    // Each row of the list under the one before it, in the model's order, from the top.
    function verifyStacked(list, spacing) {
        let bottom = 0
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAt(i)
            compare(row.y, i === 0 ? 0 : bottom + spacing, "row " + i)
            bottom = row.y + row.height
        }
        compare(list.implicitHeight, bottom)
    }

    function rowAt(list, index) {
        return list.itemAt(index).children[1]
    }

    function test_aPressRightAfterTheListAppearsLandsOnTheRowAimedAt_data() {
        return [
            { tag: "one row", rows: [1], aim: 0 },
            { tag: "the last of three", rows: [1, 2, 3], aim: 2 },
            { tag: "the middle of a long list", rows: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], aim: 6 },
        ]
    }

    function test_aPressRightAfterTheListAppearsLandsOnTheRowAimedAt(data) {
        const screen = createTemporaryObject(screenComponent, suite, { rows: [] })
        waitForRendering(screen)
        screen.rows = data.rows
        // The first frame that shows them shows them where they stand.
        waitForRendering(screen)
        const list = screen.list
        compare(list.count, data.rows.length)
        for (let i = 1; i < list.count; ++i)
            compare(list.itemAt(i).y, list.itemAt(i - 1).y + list.itemAt(i - 1).height + 4)
        mouseClick(rowAt(list, data.aim))
        compare(pressed, [data.rows[data.aim]])
    }

    // A list already shown places new rows the moment it changes, before any frame (within the
    // room its section had: a press lower down waits for the section to grow).
    function test_aListShownPlacesNewRowsAtOnce_data() {
        return [
            { tag: "as many", rows: [9, 8, 7], aim: 1 },
            { tag: "more", rows: [9, 8, 7, 6, 5], aim: 1 },
            { tag: "fewer", rows: [9, 8], aim: 1 },
        ]
    }

    function test_aListShownPlacesNewRowsAtOnce(data) {
        const screen = createTemporaryObject(screenComponent, suite, { rows: [1, 2, 3] })
        waitForRendering(screen)
        screen.rows = data.rows
        const list = screen.list
        for (let i = 1; i < list.count; ++i)
            compare(list.itemAt(i).y, list.itemAt(i - 1).y + list.itemAt(i - 1).height + 4)
        mouseClick(rowAt(list, data.aim))
        compare(pressed, [data.rows[data.aim]])
    }

    function test_rowsTakeTheCellsWidthAndTheLayoutTheirHeight() {
        const screen = createTemporaryObject(screenComponent, suite, { rows: [1, 2] })
        const list = screen.list
        tryCompare(list, "width", 300)
        compare(list.itemAt(0).width, 300)
        compare(list.itemAt(1).width, 300)
        // Each row: a divider and its press area; the list: both and the spacing between.
        compare(list.implicitHeight, (1 + 22) + 4 + (1 + 24))
        tryCompare(screen.section, "height", list.implicitHeight)
    }

    // A section that opens to its rows' height is hidden while shut, so the list has no width
    // yet: it must still ask for its rows, or the section never opens.
    function test_aShutSectionOpensToItsRows() {
        const screen = createTemporaryObject(screenComponent, suite, { rows: [], open: false })
        waitForRendering(screen)
        screen.rows = [1, 2, 3]
        screen.open = true
        tryCompare(screen.section, "height", (1 + 22) + 4 + (1 + 24) + 4 + (1 + 26))
        verify(screen.section.visible)
        waitForRendering(screen)
        mouseClick(rowAt(screen.list, 2))
        compare(pressed, [3])
    }

    function test_sideBySideTheyShareTheWidthAndTheTallestHeight() {
        const line = createTemporaryObject(tilesComponent, suite, { tiles: [10, 30, 20] })
        const list = line.list
        // 330 less the trailing box and the layout's spacing, shared by three with two gaps.
        tryCompare(list, "width", 330 - 20 - 8)
        const share = (302 - 2 * 10) / 3
        for (let i = 0; i < 3; ++i) {
            compare(list.itemAt(i).width, share)
            compare(list.itemAt(i).height, 30)
            compare(list.itemAt(i).x, i * (share + 10))
        }
        compare(list.implicitWidth, 3 * 40 + 2 * 10)
        compare(list.implicitHeight, 30)
        line.tiles = [5, 15]
        compare(list.itemAt(1).x, (302 - 10) / 2 + 10)
        compare(list.implicitHeight, 15)
    }

    function test_aListChangedWhileItsRowsArePlacedEndsPlaced_data() {
        return [
            { tag: "once", changes: 1, spacing: 2 },
            { tag: "again and again", changes: 7, spacing: 2 },
            // More often than one placing goes over the rows, from a placing that no polish waits
            // for (a new spacing): the list standing then is placed before the next frame.
            { tag: "more often still", changes: 20, spacing: 3 },
        ]
    }

    function test_aListChangedWhileItsRowsArePlacedEndsPlaced(data) {
        const restless = createTemporaryObject(restlessComponent, suite)
        waitForRendering(restless)
        restless.changes = data.changes
        const list = restless.list
        if (data.spacing === list.spacing) {
            list.model = [1, 2, 3, 4, 5]
        } else {
            list.spacing = data.spacing
            verify(waitForItemPolished(list))
        }
        compare(restless.changes, 0)
        // Whatever list it ended with, its rows stand one under another, all of them.
        compare(list.count, list.model.length)
        let bottom = 0
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAt(i)
            compare(row.parent, list)
            compare(row.y, i === 0 ? 0 : bottom + data.spacing)
            compare(row.width, 200)
            bottom = row.y + row.height
        }
        compare(list.implicitHeight, bottom)
        waitForRendering(restless)
        compare(restless.implicitHeight, bottom)
    }

    // Rows the model moves stand in their new order the moment it moves them.
    function test_rowsAModelMovesArePlacedInTheirNewOrder_data() {
        return [
            { tag: "first to third", from: 0, to: 2, count: 1, sizes: [20, 30, 10, 40] },
            { tag: "last to first", from: 3, to: 0, count: 1, sizes: [40, 10, 20, 30] },
            { tag: "two down by one", from: 0, to: 1, count: 2, sizes: [30, 10, 20, 40] },
        ]
    }

    function test_rowsAModelMovesArePlacedInTheirNewOrder(data) {
        const moving = createTemporaryObject(movingComponent, suite)
        waitForRendering(moving)
        const list = moving.list
        verifyStacked(list, 3)
        moving.entries.move(data.from, data.to, data.count)
        compare(list.count, 4)
        for (let i = 0; i < list.count; ++i)
            compare(list.itemAt(i).size, data.sizes[i])
        verifyStacked(list, 3)
    }
}
