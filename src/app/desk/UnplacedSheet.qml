import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Desk

// The visits still waiting on the rep: each can be placed on a typed deal, tried again when it
// failed, or thrown away. The content of the window's sheet; the rows change only when the
// controller reads the list again, and a row stays while its visit does, so the keys on it stay
// too. What was typed into each row lives as long as the sheet.
FocusScope {
    id: sheet

    required property SessionViewModel session
    // The reference typed into each row, by the visit's id; never an entry removed.
    property var typed: ({})

    readonly property var visits: rules.visits
    readonly property var problem: rules.problem

    implicitWidth: 520
    implicitHeight: 520

    function typedFor(visit) {
        const text = sheet.typed[visit.id]
        return text === undefined ? "" : text
    }
    function type(visit, text) {
        const next = Object.assign({}, sheet.typed)
        next[visit.id] = ResultTexts.typedReference(text)
        sheet.typed = next
    }
    function place(visit) {
        sheet.session.tasks.place(sheet.typedFor(visit), visit)
    }
    function done() {
        rules.close()
    }
    // The place of the row last taken off by the rep: the keys go on to the row that takes it.
    property int goneAt: -1
    // The keys on a row that its own button takes away go on first, to the Discard of the row that
    // takes its place (the one below, else the one above), else Done: a control taken away leaves
    // them on the sheet's nameless body, which a reader hears as a move of its own.
    function moveOn(entry) {
        let at = sheet.Window.activeFocusItem
        while (at && at !== entry)
            at = at.parent
        if (!at)
            return
        const next = rows.itemAt(entry.index + 1) ?? rows.itemAt(entry.index - 1)
        const to = next ? next.discardButton : doneButton
        to.forceActiveFocus(Qt.TabFocusReason)
    }
    function discard(entry) {
        gone.text = entry.names.discarded ?? ""
        sheet.goneAt = entry.index
        sheet.moveOn(entry)
        sheet.session.tasks.discardUnplaced(entry.value)
        gone.say()
    }
    function tryAgain(entry) {
        gone.text = entry.names.triedAgain ?? ""
        sheet.goneAt = entry.index
        sheet.moveOn(entry)
        rules.tryAgain(entry.value)
        gone.say()
    }

    // What a row's button did is said once; the keys land on the next row's Discard, or on Done,
    // never on the sheet itself, also when a row goes by the controller's own doing.
    SpokenLine {
        id: gone
    }
    FocusHandOver {
        from: rows
        to: () => {
            const row = rows.count > 0 ? rows.itemAt(Math.min(Math.max(sheet.goneAt, 0), rows.count - 1)) : null
            return row ? row.discardButton : doneButton
        }
    }

    UnplacedSheetModel {
        id: rules
        session: sheet.session
    }

    Component.onCompleted: {
        sheet.forceActiveFocus()
        if (sheet.session)
            sheet.session.tasks.loadUnplaced()
    }
    Keys.onReturnPressed: (event) => { sheet.done(); event.accepted = true }
    Keys.onEnterPressed: (event) => { sheet.done(); event.accepted = true }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 18
            Layout.bottomMargin: 14
            spacing: 9

            StyledText {
                objectName: "title"
                text: "Waiting on you"
                size: Style.title
                font.weight: Font.DemiBold
                color: Style.primary
            }
            Rectangle {
                implicitWidth: count.implicitWidth + 16
                implicitHeight: count.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.4 * Style.quaternary.a)
                StyledText {
                    id: count
                    objectName: "count"
                    anchors.centerIn: parent
                    text: String(sheet.visits.length)
                    size: Style.footnote
                    font.weight: Font.Medium
                    color: Style.secondary
                }
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                id: doneButton
                objectName: "done"
                prominent: true
                text: "Done"
                onClicked: sheet.done()
            }
        }

        StyledText {
            objectName: "problem"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 10
            visible: sheet.problem !== undefined
            text: visible ? sheet.problem : ""
            wrapMode: Text.Wrap
            size: Style.body
            color: Style.warning
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Style.quaternary
        }

        // Centred in the sheet, within the insets of its other content. Its text fills the width:
        // a layout grows no wider than its items let it, and only an item that fills lets it.
        ColumnLayout {
            objectName: "empty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            visible: sheet.visits.length === 0
            spacing: 7
            Item { Layout.fillHeight: true }
            Icon {
                objectName: "emptySymbol"
                Layout.alignment: Qt.AlignHCenter
                name: "check-circle-outline"
                size: 26
                color: Style.good
            }
            StyledText {
                objectName: "emptyText"
                Layout.fillWidth: true
                text: "Everything has a deal."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                size: Style.callout
                color: Style.secondary
            }
            Item { Layout.fillHeight: true }
        }

        C.ScrollView {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.visits.length > 0
            contentWidth: availableWidth
            contentHeight: rows.implicitHeight
            C.ScrollBar.vertical.policy: C.ScrollBar.AsNeeded

            Repeated {
                id: rows
                width: scroller.availableWidth
                spacing: 0
                objectName: "rows"
                // Kept by id: a visit that comes or goes leaves the other rows, and the keys on
                // them, where they are.
                model: IdentifiedList {
                    values: sheet.visits
                }
                delegate: ColumnLayout {
                    id: entry
                    required property var value
                    required property int index
                    readonly property bool failed: value.state === "failed"
                    readonly property string text: sheet.typedFor(value)
                    // Each control is heard with the visit it acts on, told from the other rows'.
                    readonly property var names: rules.names[index] ?? ({})
                    readonly property Item discardButton: discardControl

                    objectName: "row"
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 18
                        Layout.rightMargin: 18
                        Layout.topMargin: 11
                        Layout.bottomMargin: 11
                        spacing: 11

                        ColumnLayout {
                            Layout.preferredWidth: 132
                            Layout.maximumWidth: 132
                            spacing: 3
                            StyledText {
                                objectName: "recorded"
                                Layout.fillWidth: true
                                text: ResultTexts.recorded(entry.value.recordedAt)
                                wrapMode: Text.Wrap
                                size: Style.callout
                                font.weight: Font.DemiBold
                                color: Style.primary
                            }
                            RowLayout {
                                spacing: Style.smallSpacing
                                Icon {
                                    name: "waveform"
                                    size: 9
                                    color: Style.secondary
                                }
                                StyledText {
                                    objectName: "length"
                                    text: ResultTexts.length(entry.value)
                                    size: Style.body
                                    color: Style.secondary
                                }
                            }
                        }

                        FieldBox {
                            objectName: "reference"
                            visible: !entry.failed
                            Layout.fillWidth: true
                            text: entry.text
                            label: entry.names.reference ?? ""
                            placeholder: "Deal reference"
                            fontSize: 13
                            weight: Font.Medium
                            mono: true
                            radius: 9
                            horizontalPadding: 11
                            verticalPadding: 8
                            fillOpacity: 0.3
                            // Return files this row; the sheet stays, to show how it went.
                            keepsReturn: true
                            onEdited: (text) => sheet.type(entry.value, text)
                            onAccepted: sheet.place(entry.value)
                        }

                        Item {
                            objectName: "spinner"
                            visible: !entry.failed
                                     && rules.isPlacing(rules.placing, entry.value)
                            implicitWidth: 46
                            implicitHeight: 20
                            Spinner {
                                anchors.centerIn: parent
                                size: 20
                            }
                        }

                        BorderedButton {
                            objectName: "file"
                            visible: !entry.failed
                                     && !rules.isPlacing(rules.placing, entry.value)
                            prominent: true
                            text: "File"
                            Accessible.name: entry.names.file ?? ""
                            enabled: ResultTexts.canFile(entry.text)
                            onClicked: sheet.place(entry.value)
                        }

                        ColumnLayout {
                            visible: entry.failed
                            Layout.fillWidth: true
                            spacing: 3
                            StyledText {
                                Layout.fillWidth: true
                                text: "Didn't file"
                                size: Style.body
                                font.weight: Font.Medium
                                color: Style.recording
                            }
                            StyledText {
                                objectName: "detail"
                                Layout.fillWidth: true
                                text: entry.value.detail !== undefined ? entry.value.detail
                                                                            : "The recording is still here."
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                size: Style.body
                                color: Style.secondary
                            }
                        }

                        BorderedButton {
                            objectName: "tryAgain"
                            visible: entry.failed
                            prominent: true
                            text: "Try again"
                            Accessible.name: entry.names.tryAgain ?? ""
                            onClicked: sheet.tryAgain(entry)
                        }

                        PlainButton {
                            id: discardControl
                            objectName: "discard"
                            Accessible.name: entry.names.discard ?? ""
                            symbol: "xmark"
                            symbolSize: 11
                            weight: Font.DemiBold
                            color: Style.secondary
                            padding: 5
                            help: "Throw this one away — the recording stays on this computer"
                            onClicked: sheet.discard(entry)
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Style.quaternary
                        opacity: 0.4
                    }
                }
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller.contentItem
    }
}
