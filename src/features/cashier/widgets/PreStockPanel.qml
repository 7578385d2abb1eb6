import Stockmere

// The pre-stock orders of the warehouse.
ComboListPanel {
    objectName: "preStockPanel"
    preStock: true
}
