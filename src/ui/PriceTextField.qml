import QtQuick
import QtQuick.Controls.Material
import Stockmere

// A number field: digits and one "." (full-width digits and a comma typed as
// the point are taken as meant), without leading zeros; an edit the rule
// refuses leaves the previous text.
TextField {
    id: root
    property bool decimal: true
    // Digits after the point at most; -1: no limit.
    property int places: -1

    selectByMouse: true
    inputMethodHints: PriceInput.keyboardHints(root.decimal && root.places !== 0)
    validator: NumberValidator {
        decimal: root.decimal
        places: root.places
    }
}
