import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// The deal builder: a car priced for the customer in front of the rep, or cars side by side.
// Stand-alone (the tool "deal") it has a header with the mode, the reference field and the pay
// button; embedded on the record page it is a reference row, what went wrong loading one and, once
// there is a deal, the priced deal. Everything it shows comes from the controller; it keeps only
// what is being typed, the mode, whether the pay panel is open and the share on it.
Item {
    id: view

    property SessionViewModel session
    property bool embedded: false

    property string reference: ""
    property bool comparing: false
    property bool showingEarnings: false
    readonly property BuilderModel builder: model

    implicitWidth: 620
    implicitHeight: embedded ? form.implicitHeight + 8 : 600

    BuilderModel {
        id: model
        session: view.session
    }

    // Leaving Compare mode, or the page while in it, leaves the comparison: the cars stay, the
    // messages of its failed adds go.
    onComparingChanged: if (!comparing && session) session.build.leaveComparison()
    Component.onDestruction: if (comparing && session) session.build.leaveComparison()

    // Looks the reference up as typed. In Compare mode a car that was found empties the field for
    // the next one, unless the rep has typed on meanwhile; one not found stays there to correct.
    function load() {
        if (!view.session)
            return
        const typed = view.reference
        const adding = view.comparing
        view.session.tasks.loadBuilderDeal(typed, adding).then(function (found) {
            if (view && adding && found === true && view.reference === typed)
                view.reference = ""
        })
    }

    Loader {
        id: form
        y: view.embedded ? 8 : 0
        width: view.embedded ? Math.min(700, view.width) : view.width
        height: view.embedded ? implicitHeight : view.height
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: view.embedded ? embeddedForm : standaloneForm
    }

    // The stand-alone page follows the keyboard (across the compared cars too) and takes the page
    // keys; embedded, the record page does.
    ScrollFollow {
        flickable: form.item && form.item.objectName === "standalone" ? form.item : null
    }

    // What went wrong with the last look-up, said wherever the builder shows a car or none: a car
    // still priced under it is not the reference typed.
    component ProblemLine: StyledText {
        property var problem
        property bool shown: true
        visible: shown && typeof problem === "string"
        text: visible ? problem : ""
        wrapMode: Text.Wrap
        size: Style.body
        color: Style.warning
    }

    // The embedded form: the reference row, what went wrong, then the priced deal.
    Component {
        id: embeddedForm
        ColumnLayout {
            objectName: "embedded"
            spacing: Style.largeSpacing

            FieldBox {
                id: loader
                objectName: "loader"
                Layout.fillWidth: true
                text: view.reference
                onEdited: (text) => view.reference = text
                onAccepted: view.load()
                // Beside the desk's own reference field on the record page.
                label: "Deal reference of the car to price"
                placeholder: model.referencePlaceholder
                fontSize: 12.5
                weight: Font.Medium
                mono: true
                fillOpacity: 0.25
                radius: 10
                horizontalPadding: 13
                verticalPadding: 10
                spacing: 9
                leading: Icon {
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    name: "car"
                    size: 12
                    color: Style.secondary
                }
                trailing: PlainButton {
                    objectName: "embeddedLoad"
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    visible: model.loadable(view.reference)
                    text: "Load"
                    fontSize: 12
                    weight: Font.Medium
                    color: Style.accent
                    leftPadding: 11
                    rightPadding: 11
                    topPadding: 5
                    bottomPadding: 5
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.13)
                    }
                    onClicked: view.load()
                }
            }

            ProblemLine {
                objectName: "embeddedProblem"
                Layout.fillWidth: true
                problem: model.problem
            }

            // A list of one deal, shown before its deal is made (`model` waits on `visible`) and
            // until the deal has gone: a deal made out of sight has each of its parts told to a
            // screen reader as hidden, then as shown. Going, it is not hidden first: a loader would
            // be, telling each of its parts as hidden, then as shown again as it is freed.
            Repeated {
                objectName: "embeddedDeal"
                Layout.fillWidth: true
                visible: view.builder.hasDeal || count > 0
                model: view.builder.hasDeal && visible ? 1 : 0
                PricedDeal {
                    session: view.session
                    builder: view.builder
                }
            }
        }
    }

    // The stand-alone form: the header, then the comparison, the priced deal or the empty state.
    Component {
        id: standaloneForm
        Flickable {
            id: scroller
            objectName: "standalone"
            contentWidth: width
            contentHeight: standaloneColumn.implicitHeight + 16 + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

            ColumnLayout {
                id: standaloneColumn
                y: 16
                width: Math.min(700, scroller.width - 60)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Style.largeSpacing

                RowLayout {
                    objectName: "header"
                    Layout.fillWidth: true
                    spacing: 9

                    StyledText {
                        text: "Build"
                        size: Style.pageTitle
                        font.weight: Font.DemiBold
                        color: Style.primary
                    }

                    SegmentedPicker {
                        objectName: "mode"
                        title: "Mode"
                        Layout.preferredWidth: 148
                        Layout.minimumWidth: 148
                        choices: [{ label: "Single", value: false }, { label: "Compare", value: true }]
                        value: view.comparing
                        onPicked: (value) => view.comparing = value
                    }

                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

                    FieldBox {
                        id: referenceField
                        objectName: "reference"
                        Layout.minimumWidth: 150
                        Layout.preferredWidth: 220
                        Layout.maximumWidth: 220
                        Layout.fillWidth: true
                        text: view.reference
                        onEdited: (text) => view.reference = text
                        onAccepted: view.load()
                        label: "Deal reference"
                        placeholder: "Ref, appointment or stock"
                        fontSize: 12.5
                        weight: Font.Medium
                        mono: true
                        fillOpacity: 0.3
                        radius: 9
                        horizontalPadding: 10
                        verticalPadding: 7
                    }

                    BorderedButton {
                        objectName: "load"
                        prominent: true
                        text: view.comparing ? "Add" : "Load"
                        enabled: model.loadable(view.reference)
                        onClicked: view.load()
                    }

                    PlainButton {
                        id: pay
                        objectName: "pay"
                        Accessible.name: "What does this deal pay me?"
                        symbol: "dollar-circle"
                        symbolSize: 16
                        weight: Font.Medium
                        color: Style.good
                        padding: 5
                        help: "What does this deal pay me?"
                        onClicked: view.showingEarnings = !view.showingEarnings

                        Popover {
                            objectName: "earnings"
                            anchor: pay
                            shown: view.showingEarnings
                            onDismissed: view.showingEarnings = false
                            width: 300

                            EarningsPanel {
                                width: 300 - 36
                                builder: model
                            }
                        }
                    }

                    Spinner {
                        objectName: "loading"
                        visible: model.loading
                        size: 16
                    }
                }

                ComparisonView {
                    objectName: "comparison"
                    visible: view.comparing
                    Layout.fillWidth: true
                    session: view.session
                    builder: model
                    addField: referenceField
                }

                ProblemLine {
                    objectName: "dealProblem"
                    Layout.fillWidth: true
                    shown: !view.comparing && model.hasDeal
                    problem: model.problem
                }

                Loader {
                    objectName: "standaloneDeal"
                    Layout.fillWidth: true
                    // As the embedded one: shown before it loads.
                    visible: (!view.comparing && model.hasDeal) || item !== null
                    active: !view.comparing && model.hasDeal && visible
                    sourceComponent: PricedDeal {
                        session: view.session
                        builder: model
                    }
                }

                Card {
                    objectName: "empty"
                    visible: !view.comparing && !model.hasDeal

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        spacing: Style.spacing

                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "car-gear"
                            size: 24
                            color: Style.secondary
                        }
                        StyledText {
                            Layout.fillWidth: true
                            text: "Type a deal reference, or start recording a customer and their car appears here."
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            size: Style.callout
                            color: Style.secondary
                        }
                        ProblemLine {
                            objectName: "problem"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            problem: model.problem
                        }
                    }
                }
            }
        }
    }
}
