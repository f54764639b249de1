.pragma library
// The keyboard walks of the QML tests: `test` is the TestCase (its key presses), `probe` the
// singleton `Accessibility` of `Kestrove.TestSupport`.

// Presses Tab `steps` times and returns, step by step, the accessible name of the control that
// then holds the focus in `item`'s window ("" where the focus left every control).
function tabWalk(test, probe, item, steps) {
    const names = []
    for (let i = 0; i < steps; ++i) {
        test.keyClick(Qt.Key_Tab)
        const focused = probe.focusItem(item)
        names.push(focused ? (probe.describe(focused).name || "") : "")
    }
    return names
}

// Presses Tab until the control named `name` holds the focus, at most `steps` times; returns
// that control, or null.
function tabTo(test, probe, item, name, steps) {
    for (let i = 0; i < (steps || 40); ++i) {
        test.keyClick(Qt.Key_Tab)
        const focused = probe.focusItem(item)
        if (focused && probe.describe(focused).name === name)
            return focused
    }
    return null
}
