import QtQuick
import QtQuick.Window
import Kestrove.Design

// Keeps the keyboard's place in view on a scrolling page: a control inside `flickable` that takes
// the focus is scrolled into view, and Page Up and Page Down scroll by a page while the page shows.
// A scrolling area inside the page (a list, a row of columns, a long field) first scrolls to show
// the control, and the page then shows what of it that area shows, so the order in which the
// followers of both hear of the focus does not matter. A control that a late arrangement moves
// (a layout placing it, a card coming in above it) is followed while it keeps the focus, until
// the user scrolls the page, by whatever means (a drag, the scroll bar, the wheel, the keys):
// the page then stays where they put it until the focus moves. An area that may stand inside a
// page has a follower of its own, without the page keys, for where it stands alone.
Item {
    id: follow

    property Flickable flickable
    // Room kept between a revealed control and the page's edge.
    property real margin: 12
    // Page Up and Page Down scroll it; off for an area inside a page, whose follower takes them.
    property bool pageKeys: true
    readonly property Item focusItem: Window.activeFocusItem

    // Where the page stood when the focus came. A followed control is shown from there each time,
    // so one that a late arrangement moves back into view leaves the page as it found it.
    property real followedFrom: 0
    // The furthest the page scrolls down.
    readonly property real furthest: flickable ? Math.max(flickable.originY,
        flickable.originY + flickable.contentHeight - flickable.height) : 0

    // Where the page stood after its last move, and whether the follower is moving it. Of the
    // page's moves, only the follower's own and the page's return within its bounds when its size
    // changes are not the user's. A scroll by the scroll bar is no movement to Qt, so the moves
    // themselves are told apart.
    property real stoodX: 0
    property real stoodY: 0
    property bool moving: false

    function inside(item) {
        for (let at = item; at; at = at.parent) {
            if (at === follow.flickable.contentItem)
                return true
        }
        return false
    }

    // The scrolling area whose content `content` is, or null.
    function areaOf(content) {
        const area = content.parent
        return area && area.contentItem === content && area.flickableDirection !== undefined ? area : null
    }

    // Where a view `size` long at `at` along one axis goes to show `start` to `start + length`: the
    // least move, the start first; a control that already fills the view leaves it where it is.
    function along(start, length, at, size, origin, extent) {
        const last = Math.max(origin, origin + extent - size)
        if (start <= at && start + length >= at + size)
            return at
        if (start - margin < at)
            return Math.max(origin, start - margin)
        if (start + length + margin > at + size)
            return Math.min(last, start + length + margin - size)
        return at
    }

    function reveal(item) {
        if (!flickable || !item || !flickable.visible || !inside(item))
            return
        const was = moving
        moving = true
        try {
            show(item)
        } finally {
            moving = was
        }
    }

    function show(item) {
        // The part to show, in the coordinates of `from`: the control, then what of it each
        // scrolling area around it shows.
        let from = item
        let shown = Qt.rect(0, 0, item.width, item.height)
        for (let at = item.parent; at; at = at.parent) {
            const area = areaOf(at)
            if (!area)
                continue
            const r = from.mapToItem(at, shown.x, shown.y, shown.width, shown.height)
            const fromY = area === flickable && item === place.item ? followedFrom : area.contentY
            area.contentY = along(r.y, r.height, fromY, area.height, area.originY, area.contentHeight)
            area.contentX = along(r.x, r.width, area.contentX, area.width, area.originX, area.contentWidth)
            if (area === flickable)
                return
            const v = at.mapToItem(area, r.x, r.y, r.width, r.height)
            const left = Math.max(0, v.x)
            const top = Math.max(0, v.y)
            shown = Qt.rect(left, top, Math.max(0, Math.min(area.width, v.x + v.width) - left),
                            Math.max(0, Math.min(area.height, v.y + v.height) - top))
            from = area
        }
    }

    // Scrolls a page down (1) or up (-1), keeping a line of the page before in view.
    function page(direction) {
        place.item = null
        const step = Math.max(flickable.height - 40, 20)
        flickable.contentY = Math.min(furthest, Math.max(flickable.originY, flickable.contentY + direction * step))
    }

    // Whether the page moved from `from` to `to` along one axis only to come back within its
    // bounds, `first` to `last`, as it does at once when it or its content shrinks.
    function keptWithin(from, to, first, last) {
        return (from > last && Math.abs(to - last) < 0.5) || (from < first && Math.abs(to - first) < 0.5)
    }

    // The page moved: unless it is one of the page's own moves, the user scrolled it, and the
    // control is followed no more. Its bounds are read as they stand now, its size included.
    function pageMoved() {
        const f = flickable
        const fromX = stoodX
        const fromY = stoodY
        stoodX = f.contentX
        stoodY = f.contentY
        if (moving || !place.item)
            return
        const top = f.originY - f.topMargin
        const left = f.originX - f.leftMargin
        const bottom = Math.max(top, f.originY + f.contentHeight + f.bottomMargin - f.height)
        const right = Math.max(left, f.originX + f.contentWidth + f.rightMargin - f.width)
        if ((fromY === stoodY || keptWithin(fromY, stoodY, top, bottom))
                && (fromX === stoodX || keptWithin(fromX, stoodX, left, right)))
            return
        place.item = null
    }

    onFlickableChanged: {
        if (flickable) {
            stoodX = flickable.contentX
            stoodY = flickable.contentY
        }
    }

    onFocusItemChanged: {
        if (flickable)
            followedFrom = flickable.contentY
        place.item = focusItem
        reveal(focusItem)
    }

    // The control with the focus, while it keeps it and the user leaves the page to us.
    PlaceWatch {
        id: place
        within: follow.flickable ? follow.flickable.contentItem : null
        onMoved: follow.reveal(item)
    }

    Connections {
        target: follow.flickable
        function onMovementStarted() { place.item = null }
        function onContentYChanged() { follow.pageMoved() }
        function onContentXChanged() { follow.pageMoved() }
        // The page's size and how far it scrolls can come after the control's place.
        function onHeightChanged() { follow.reveal(place.item) }
        function onWidthChanged() { follow.reveal(place.item) }
        function onContentHeightChanged() { follow.reveal(place.item) }
        function onContentWidthChanged() { follow.reveal(place.item) }
    }

    Shortcut {
        sequences: [StandardKey.MoveToNextPage]
        enabled: follow.pageKeys && follow.flickable !== null && follow.flickable.visible
        onActivated: follow.page(1)
    }
    Shortcut {
        sequences: [StandardKey.MoveToPreviousPage]
        enabled: follow.pageKeys && follow.flickable !== null && follow.flickable.visible
        onActivated: follow.page(-1)
    }
}
