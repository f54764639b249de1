import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// "Today": the day's bookings by the hour they are booked for, the current hour in the accent
// colour, with how many have arrived.
ColumnLayout {
    id: section

    property SessionViewModel session
    property TodayBookingsModel model

    spacing: 0

    RowLayout {
        objectName: "todayHeader"
        Layout.fillWidth: true
        Layout.topMargin: 22
        Layout.bottomMargin: 10

        StyledText {
            Layout.alignment: Qt.AlignBaseline
            text: "Today"
            color: Style.primary
            size: Style.subheadline
            font.weight: Font.Medium
        }
        Item { Layout.fillWidth: true }
        // Today is still to be read: the spinner alone, neither rows nor "nothing booked".
        Spinner {
            objectName: "todaySpinner"
            Layout.alignment: Qt.AlignVCenter
            visible: section.model !== null && section.model.loading && !section.model.empty
                && section.model.hours.length === 0
            size: 14
        }
        StyledText {
            objectName: "todayCount"
            Layout.alignment: Qt.AlignBaseline
            visible: text.length > 0
            text: section.model ? section.model.count : ""
            color: section.model && section.model.allIn ? Style.good : Style.secondary
            size: Style.footnote
        }
    }

    StyledText {
        objectName: "todayEmpty"
        visible: section.model !== null && section.model.empty
        Layout.fillWidth: true
        topPadding: 14
        bottomPadding: 14
        text: section.model ? section.model.emptyText : ""
        wrapMode: Text.Wrap
        color: Style.secondary
        size: Style.body
    }

    Repeated {
        Layout.fillWidth: true
        visible: count > 0
        model: section.model ? section.model.hours : []

        ColumnLayout {
            id: group
            required property var modelData
            objectName: "hour" + modelData.hour
            spacing: 0

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Style.quaternary; opacity: 0.5 }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                StyledText {
                    objectName: "hourLabel"
                    Layout.preferredWidth: 52
                    Layout.alignment: Qt.AlignTop
                    topPadding: 12
                    text: group.modelData.label
                    color: group.modelData.now ? Style.accent : Style.secondary
                    size: Style.footnote
                    font.weight: Font.Medium
                }

                Repeated {
                    Layout.fillWidth: true
                    model: group.modelData.rows

                    // Each booking with its room above and below.
                    Item {
                        id: entry
                        required property var modelData
                        implicitWidth: bookingRow.implicitWidth
                        implicitHeight: bookingRow.implicitHeight + 18

                        BookingRow {
                            id: bookingRow
                            y: 9
                            width: entry.width
                            session: section.session
                            booking: entry.modelData
                            canStart: section.model !== null && section.model.canStart
                            onStart: section.model.start(entry.modelData.deal)
                        }
                    }
                }
            }
        }
    }
}
