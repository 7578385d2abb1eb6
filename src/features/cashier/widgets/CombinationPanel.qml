import Stockmere

// The combinations of the warehouse.
ComboListPanel {
    objectName: "combinationPanel"
    preStock: false
}
