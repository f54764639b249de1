import QtQuick
import QtQuick.Window

// Keeps the keyboard's place in view on a scrolling page: a control inside `flickable` that takes
// the focus is scrolled into view, and Page Up and Page Down scroll by a page while the page shows.
Item {
    id: follow

    property Flickable flickable
    // Room kept between a revealed control and the page's edge.
    property real margin: 12
    readonly property Item focusItem: Window.activeFocusItem

    // The furthest the page scrolls down.
    readonly property real furthest: flickable ? Math.max(flickable.originY,
        flickable.originY + flickable.contentHeight - flickable.height) : 0

    function inside(item) {
        for (let at = item; at; at = at.parent) {
            if (at === follow.flickable.contentItem)
                return true
        }
        return false
    }

    function reveal(item) {
        if (!flickable || !item || !flickable.visible || !inside(item))
            return
        const r = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        if (r.y - margin < flickable.contentY)
            flickable.contentY = Math.max(flickable.originY, r.y - margin)
        else if (r.y + r.height + margin > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(furthest, r.y + r.height + margin - flickable.height)
    }

    // Scrolls a page down (1) or up (-1), keeping a line of the page before in view.
    function page(direction) {
        const step = Math.max(flickable.height - 40, 20)
        flickable.contentY = Math.min(furthest, Math.max(flickable.originY, flickable.contentY + direction * step))
    }

    onFocusItemChanged: reveal(focusItem)

    Shortcut {
        sequences: [StandardKey.MoveToNextPage]
        enabled: follow.flickable !== null && follow.flickable.visible
        onActivated: follow.page(1)
    }
    Shortcut {
        sequences: [StandardKey.MoveToPreviousPage]
        enabled: follow.flickable !== null && follow.flickable.visible
        onActivated: follow.page(-1)
    }
}
