import QtQuick
import QtTest
import Kestrove.Desk

TestCase {
    id: suite
    name: "WriteUp"
    when: windowShown
    visible: true
    width: 400
    height: 600

    Component { id: writeUpComponent; WriteUp { width: 300 } }

    // A paragraph's lines stand 3.5 apart beyond the font's own spacing; a bullet's do not.
    function test_paragraphLinesHaveTheirOwnSpacing() {
        const sentence = "Mia came back to look at the Corolla again and asked about the finance, her trade-in and the tint over a long coffee."
        const up = createTemporaryObject(writeUpComponent, suite, { narrative: sentence + "\n- " + sentence })
        const paragraph = findChild(findChild(up, "paragraph"), "text")
        const bullet = findChild(findChild(up, "bullet"), "text")
        verify(paragraph.lineCount >= 3, paragraph.lineCount)
        verify(bullet.lineCount >= 3, bullet.lineCount)
        fuzzyCompare(paragraph.contentHeight / paragraph.lineCount - bullet.contentHeight / bullet.lineCount, 3.5, 0.01)
        // The row grows with it: nothing is cut.
        compare(findChild(up, "paragraph").implicitHeight, paragraph.contentHeight)
    }
}
