import QtQuick
import QtQuick.Controls.Material
import Stockmere

// A text field for prices: digits and "." only, without leading zeros.
TextField {
    id: root
    property bool decimal: true

    inputMethodHints: PriceInput.keyboardHints(root.decimal)
    onTextEdited: {
        const result = PriceInput.apply(text, cursorPosition)
        if (result.text !== text) {
            text = result.text
            cursorPosition = result.cursor
        }
    }
}
