import QtQuick
import Kestrove.Design

// A line a screen reader says each time it is told to (`say()`), wherever the keyboard's focus
// stands: a notification, shown again each time. Qt 6.4 tells a reader that a control's name or
// description changed without the new words, so a reader has nothing to say for it. It draws
// nothing and takes no room, so a reader going through the window does not hear the line twice.
//
//     SpokenLine { id: filingSaid; text: model.filingLine }
//     …
//     filingSaid.say()
Item {
    id: line

    property string text

    // Made when first said: a notification there as the screen opens is shown with it, and a
    // reader would say the line before the screen it stands on.
    property Item notice: null

    // The notification stands at the top of the window, beside a sheet's dialog rather than in
    // it: a reader says a notification inside a dialog after the whole of the dialog.
    Component {
        id: noticeMaker

        Item {
            objectName: "notice"
            // Seen through, it is no text of the window to a reader going through it (which takes a
            // size of nothing as the window's whole size); told to show, it is said all the same.
            opacity: 0
            Accessible.role: Accessible.Notification
            Accessible.name: line.text
            Accessible.ignored: line.text.length === 0
        }
    }

    function say() {
        // Made now, it is shown to a reader as it goes into the window: told again, it is said twice.
        if (!line.notice) {
            line.notice = noticeMaker.createObject(line.Window.contentItem)
            return
        }
        SpokenText.notify(line.notice)
    }

    // Its parent is the window's, not this line's.
    Component.onDestruction: {
        if (line.notice)
            line.notice.destroy()
    }
}
