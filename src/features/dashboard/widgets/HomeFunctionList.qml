import QtQuick
import Stockmere

// A list of function rows that reorders by dragging a row's handle. A drop
// reports the old index and the gap the row was dropped into, counted before
// the row left its place, as the layout model expects.
Column {
    id: root
    required property var ids
    // Decides each row's note, move button and what the button does.
    property var noteFor: function(id) { return "" }
    property var moveTextFor: function(id) { return "" }
    property string moveIcon
    property string rowPrefix
    signal reordered(int oldIndex, int newIndex)
    signal moveRequested(string functionId)

    readonly property int rowHeight: 56

    Repeater {
        model: root.ids
        delegate: Item {
            id: slot
            required property string modelData
            required property int index
            objectName: root.rowPrefix + modelData
            width: root.width
            height: root.rowHeight
            z: row.handle.drag.active ? 2 : 1

            HomeFunctionRow {
                id: row
                width: slot.width
                height: slot.height
                functionId: slot.modelData
                note: root.noteFor(slot.modelData)
                moveText: root.moveTextFor(slot.modelData)
                moveIcon: root.moveIcon
                handle.drag.target: row
                handle.drag.axis: Drag.YAxis
                handle.drag.minimumY: -slot.index * root.rowHeight
                handle.drag.maximumY: (root.ids.length - 1 - slot.index) * root.rowHeight
                handle.onReleased: {
                    const shift = Math.round(row.y / root.rowHeight)
                    row.y = 0
                    if (shift !== 0)
                        root.reordered(slot.index, shift > 0 ? slot.index + shift + 1 : slot.index + shift)
                }
                onMoveRequested: root.moveRequested(slot.modelData)
            }
        }
    }
}
