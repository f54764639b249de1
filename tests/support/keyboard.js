.pragma library
// The keyboard walks of the QML tests: `test` is the TestCase (its key presses), `probe` the
// singleton `Accessibility` of `Kestrove.TestSupport`. Each Tab waits for the window's layouts
// first, as a person's next key comes after the screen has settled.

// Presses Tab in `item`'s window once its layouts have placed their items.
function tab(test, probe, item) {
    probe.settle(item)
    test.keyClick(Qt.Key_Tab)
}

// Presses Tab `steps` times and returns, step by step, the accessible name of the control that
// then holds the focus in `item`'s window ("" where the focus left every control).
function tabWalk(test, probe, item, steps) {
    const names = []
    for (let i = 0; i < steps; ++i) {
        tab(test, probe, item)
        const focused = probe.focusItem(item)
        names.push(focused ? (probe.describe(focused).name || "") : "")
    }
    return names
}

// Presses Tab until the control named `name` holds the focus, at most `steps` times; returns
// that control, or null.
function tabTo(test, probe, item, name, steps) {
    for (let i = 0; i < (steps || 40); ++i) {
        tab(test, probe, item)
        const focused = probe.focusItem(item)
        if (focused && probe.describe(focused).name === name)
            return focused
    }
    return null
}

// The field (FieldInput) whose text entry `item` is, or null.
function fieldOf(item) {
    for (let at = item; at; at = at.parent) {
        if (at.accessibleName !== undefined && at.placeholder !== undefined && at.label !== undefined)
            return at
    }
    return null
}

// Whether all of `item` lies in the visible part of every scrolling area around it; an item larger
// than an area counts when it fills it, and only what an inner area shows has to show in the outer.
function inView(item) {
    const within = (start, length, size) => start >= -0.5 && start + length <= size + 0.5
    const fills = (start, length, size) => start <= 0.5 && start + length >= size - 0.5
    let from = item
    let shown = Qt.rect(0, 0, item.width, item.height)
    for (let at = item.parent; at; at = at.parent) {
        const area = at.parent
        if (!area || area.contentItem !== at || area.flickableDirection === undefined)
            continue
        const r = from.mapToItem(area, shown.x, shown.y, shown.width, shown.height)
        if (!(within(r.y, r.height, area.height) || fills(r.y, r.height, area.height))
            || !(within(r.x, r.width, area.width) || fills(r.x, r.width, area.width)))
            return false
        const left = Math.max(0, r.x)
        const top = Math.max(0, r.y)
        shown = Qt.rect(left, top, Math.min(area.width, r.x + r.width) - left, Math.min(area.height, r.y + r.height) - top)
        from = area
    }
    return true
}

// Presses Tab once round `item`'s controls (until the first comes back, at most `steps` times) and
// returns what a keyboard or screen-reader user would find wrong at each stop: what `faults` finds
// in a control, a field named only by its placeholder (an example, and gone once typed over), a
// control that is hidden, or one outside the visible part of a scrolling area around it. Each
// fault reads "<name or type>: <what is wrong>"; none is [].
function walkFaults(test, probe, item, steps) {
    const found = []
    let first = null
    for (let i = 0; i < (steps || 60); ++i) {
        tab(test, probe, item)
        const focused = probe.focusItem(item)
        probe.settle(item)
        if (!focused)
            return found.concat(["step " + i + ": the focus left every control"])
        if (focused === first)
            return found
        if (!first)
            first = focused
        const name = probe.describe(focused).name || ""
        const what = name || focused.objectName || String(focused)
        found.push(...probe.faults(focused))
        const field = fieldOf(focused)
        if (field && field.label.length === 0)
            found.push(what + ": named by its placeholder")
        if (!focused.visible)
            found.push(what + ": hidden")
        else if (!inView(focused))
            found.push(what + ": out of view")
    }
    return found.concat(["the walk did not come round in " + (steps || 60) + " steps"])
}
