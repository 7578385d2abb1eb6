import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The combinations of a warehouse (sell, edit, delete, sales history) or,
// with preStock, its pre-stock orders (book as a whole, edit, delete).
Rectangle {
    id: root
    property bool preStock: false
    property int warehouseId: WarehouseModel.activeId
    // The dashboard the panel sits in, if any: its figures follow a sale or booking.
    property var dashboard: null
    readonly property alias controller: list
    readonly property alias editDialog: editDialog
    readonly property alias sellDialog: sellDialog
    readonly property alias codesDialog: codesDialog
    readonly property alias historyPage: historyPage
    property bool started: false

    radius: 18
    color: AppTheme.card
    border.width: AppTheme.cardBorderWidth
    border.color: AppTheme.cardBorder

    function say(text) {
        AppToast.hide()
        AppToast.show(text)
    }

    ComboListController {
        id: list
        objectName: "comboListController"
        database: AppDatabase
        guard: operationGuard
        preStock: root.preStock
        isEnglish: !AppStrings.isZh
        onFinished: (kind, message) => {
            if (message.length > 0) {
                root.say(message)
                return
            }
            if (kind === "sell")
                root.say(AppStrings.text("组合销售成功", "Combo sold"))
            else if (kind === "book")
                root.say(AppStrings.text("入库成功", "Stocked in"))
            else if (kind === "save")
                root.say(AppStrings.text("已保存", "Saved"))
            if (kind === "sell" || kind === "book") {
                BookingSound.bookingSucceeded()
                if (root.dashboard)
                    root.dashboard.reload()
            }
        }
        // The receipt and the cash drawer, as the printer settings ask.
        onSaleCompleted: (orderId, cash, tendered) => ReceiptPrinter.afterSale(orderId, cash, tendered)
    }
    OperationGuard {
        id: operationGuard
        store: OperationPasswordStore
        active: root.visible
    }
    PasswordPromptDialog {
        objectName: "operationPasswordPrompt"
        guard: operationGuard
    }

    Component.onCompleted: {
        root.started = true
        list.load(root.warehouseId)
    }
    onWarehouseIdChanged: if (root.started) list.load(root.warehouseId)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                objectName: "comboTitle"
                Layout.fillWidth: true
                text: root.preStock ? AppStrings.text("预入库", "Pre-Stock") : AppStrings.text("组合销售", "Combo Sales")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            HeaderButton {
                objectName: "comboHistoryButton"
                visible: !root.preStock
                icon.name: "history"
                text: AppStrings.text("销售历史", "Sales History")
                onClicked: historyPage.openHistory()
            }
            HeaderButton {
                objectName: "comboNewButton"
                icon.name: "add"
                text: root.preStock ? AppStrings.text("新建预入库", "New") : AppStrings.text("新建组合", "New Combo")
                onClicked: editDialog.openFor(-1)
            }
        }

        // Pending or done orders.
        Rectangle {
            objectName: "preStockFilter"
            visible: root.preStock
            Layout.preferredWidth: 280
            Layout.preferredHeight: 38
            radius: 19
            color: "transparent"
            border.width: 1
            border.color: AppTheme.primary
            clip: true
            RowLayout {
                anchors.fill: parent
                spacing: 0
                Repeater {
                    model: [{ zh: "待入库", en: "Pending", done: false }, { zh: "已完成", en: "Done", done: true }]
                    delegate: AbstractButton {
                        id: segment
                        required property var modelData
                        required property int index
                        objectName: segment.modelData.done ? "filterDone" : "filterPending"
                        readonly property bool chosen: list.showDone === segment.modelData.done
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        focusPolicy: Qt.NoFocus
                        onClicked: list.showDone = segment.modelData.done
                        background: Rectangle {
                            color: segment.chosen ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16) : "transparent"
                            radius: 19
                        }
                        contentItem: RowLayout {
                            spacing: 6
                            Item { Layout.fillWidth: true }
                            AppIcon { visible: segment.chosen; name: "check"; size: 16; color: AppTheme.primary }
                            Text {
                                text: AppStrings.text(segment.modelData.zh, segment.modelData.en)
                                color: segment.chosen ? AppTheme.primary : AppTheme.text
                                font.pixelSize: 14
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 32
                height: 32
                running: list.loading && tiles.count === 0
                visible: running
            }
            Text {
                objectName: "comboEmpty"
                anchors.centerIn: parent
                width: parent.width - 40
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: !list.loading && tiles.count === 0
                text: !root.preStock ? AppStrings.text("暂无组合，点击「新建组合」创建", "No combos yet")
                      : list.showDone ? AppStrings.text("暂无已完成的预入库单", "No completed orders")
                      : AppStrings.text("暂无待入库单，点击「新建预入库」", "No pending orders")
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            ListView {
                id: tiles
                objectName: "comboTiles"
                anchors.fill: parent
                clip: true
                spacing: 10
                model: list.tiles
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: AppCard {
                    id: tile
                    required property int index
                    required property string name
                    required property string summary
                    required property string lines
                    required property bool done
                    objectName: "comboTile_" + index
                    width: tiles.width
                    implicitHeight: 92
                    color: AppTheme.pageBackground
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 18
                        anchors.rightMargin: 12
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                Layout.fillWidth: true
                                text: tile.name
                                color: AppTheme.text
                                font.pixelSize: 16
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "comboTileSummary"
                                Layout.fillWidth: true
                                text: tile.summary
                                color: AppTheme.primary
                                font.pixelSize: 14
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: tile.lines.length > 0
                                text: tile.lines
                                color: AppTheme.secondaryText
                                font.pixelSize: 13
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {
                            objectName: "comboDoneChip"
                            visible: root.preStock && tile.done
                            implicitWidth: doneText.implicitWidth + 24
                            implicitHeight: 30
                            radius: 15
                            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                            Text {
                                id: doneText
                                anchors.centerIn: parent
                                text: "已入库"
                                color: AppTheme.primary
                                font.pixelSize: 13
                            }
                        }
                        Button {
                            objectName: "comboMainAction"
                            visible: !(root.preStock && tile.done)
                            highlighted: true
                            enabled: !list.busy
                            font.capitalization: Font.MixedCase
                            focusPolicy: Qt.NoFocus
                            text: root.preStock ? "整单入库" : "销售"
                            onClicked: root.preStock ? bookDialog.openFor(tile.index) : sellDialog.openFor(tile.index)
                        }
                        IconAction {
                            objectName: "comboEdit"
                            visible: !(root.preStock && tile.done)
                            glyph: "edit"
                            tip: "编辑"
                            tint: AppTheme.secondaryText
                            onClicked: editDialog.openFor(tile.index)
                        }
                        IconAction {
                            objectName: "comboDelete"
                            visible: !(root.preStock && tile.done)
                            glyph: "delete_outline"
                            tip: "删除"
                            tint: AppTheme.error
                            onClicked: deleteDialog.openFor(tile.index)
                        }
                    }
                }
            }
        }
    }

    // How many sets to sell: whole numbers above 0 only.
    Dialog {
        id: sellDialog
        objectName: "comboSellDialog"
        property int row: -1
        readonly property bool valid: /^[0-9]+$/.test(setsField.text) && parseInt(setsField.text, 10) > 0

        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 400
        closePolicy: Popup.CloseOnEscape

        function openFor(row) {
            sellDialog.row = row
            sellDialog.title = "销售：" + list.nameAt(row)
            setsField.text = "1"
            sellDialog.open()
        }
        function confirm() {
            if (!sellDialog.valid || list.busy)
                return
            const sets = setsField.text
            sellDialog.close()
            // Serial goods leave by the codes handed over: they are chosen first.
            const needs = list.serialNeeds(sellDialog.row, sets)
            if (needs.length > 0)
                codesDialog.openFor(sellDialog.row, sets, needs)
            else
                list.sell(sellDialog.row, sets)
        }
        onOpened: { setsField.forceActiveFocus(); setsField.selectAll() }

        contentItem: ColumnLayout {
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: "将按套数扣减组合内每个商品的库存"
                color: AppTheme.secondaryText
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            TextField {
                id: setsField
                objectName: "comboSetsField"
                Layout.fillWidth: true
                placeholderText: "套数"
                selectByMouse: true
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                onAccepted: sellDialog.confirm()
            }
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: "取消"
                onClicked: sellDialog.close()
            }
            Button {
                objectName: "comboSellConfirm"
                flat: true
                font.capitalization: Font.MixedCase
                text: "确认销售"
                onClicked: sellDialog.confirm()
            }
        }
    }

    // The codes sold for each serial goods of the bundle, exactly as many as it needs.
    Dialog {
        id: codesDialog
        objectName: "comboCodesDialog"
        property int row: -1
        property string sets
        property var needs: []
        property var chosen: ({})
        readonly property bool complete: {
            for (let i = 0; i < codesDialog.needs.length; ++i) {
                const need = codesDialog.needs[i]
                if ((codesDialog.chosen[need.line] || []).length !== need.need)
                    return false
            }
            return codesDialog.needs.length > 0
        }

        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 440
        height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 800) * 0.8)
        title: AppStrings.text("选择序列号", "Select S/N codes")
        closePolicy: Popup.CloseOnEscape

        function openFor(row, sets, needs) {
            codesDialog.row = row
            codesDialog.sets = sets
            codesDialog.needs = needs
            codesDialog.chosen = ({})
            codesDialog.open()
        }
        function toggle(line, code, on) {
            const next = Object.assign({}, codesDialog.chosen)
            const codes = (next[line] || []).filter((c) => c !== code)
            if (on)
                codes.push(code)
            next[line] = codes
            codesDialog.chosen = next
        }
        function confirm() {
            if (!codesDialog.complete || list.busy)
                return
            const codes = {}
            for (let i = 0; i < codesDialog.needs.length; ++i) {
                const need = codesDialog.needs[i]
                // In the order held, whatever order they were ticked in.
                codes[String(need.line)] = need.codes.filter((c) => codesDialog.chosen[need.line].indexOf(c) >= 0)
            }
            codesDialog.close()
            list.sellWithCodes(codesDialog.row, codesDialog.sets, codes)
        }

        contentItem: Flickable {
            implicitHeight: codeColumn.implicitHeight
            contentHeight: codeColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: codeColumn
                width: parent.width
                spacing: 2
                Repeater {
                    model: codesDialog.needs
                    delegate: ColumnLayout {
                        id: section
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            text: section.modelData.name + AppStrings.text("：选择 ", ": choose ") + section.modelData.need
                                  + AppStrings.text(" 个", "") + "  (" + (codesDialog.chosen[section.modelData.line] || []).length + "/" + section.modelData.need + ")"
                            color: AppTheme.text
                            font.pixelSize: 14
                            font.bold: true
                        }
                        Repeater {
                            model: section.modelData.codes
                            delegate: AbstractButton {
                                id: codeRow
                                required property string modelData
                                objectName: "comboCode_" + modelData
                                Layout.fillWidth: true
                                implicitHeight: 34
                                checkable: true
                                checked: (codesDialog.chosen[section.modelData.line] || []).indexOf(modelData) >= 0
                                onToggled: codesDialog.toggle(section.modelData.line, modelData, checked)
                                contentItem: RowLayout {
                                    spacing: 10
                                    AppIcon {
                                        name: codeRow.checked ? "check_box" : "check_box_outline_blank"
                                        size: 22
                                        color: codeRow.checked ? AppTheme.primary : AppTheme.secondaryText
                                    }
                                    Text { Layout.fillWidth: true; text: codeRow.modelData; color: AppTheme.text; font.pixelSize: 14 }
                                }
                            }
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: "取消"
                onClicked: codesDialog.close()
            }
            Button {
                objectName: "comboCodesConfirm"
                flat: true
                font.capitalization: Font.MixedCase
                text: "确认销售"
                enabled: codesDialog.complete
                onClicked: codesDialog.confirm()
            }
        }
    }

    AppConfirmDialog {
        id: bookDialog
        objectName: "preStockBookDialog"
        property int row: -1
        title: "整单入库"
        cancelText: "取消"
        confirmText: "确认入库"
        function openFor(row) {
            bookDialog.row = row
            bookDialog.message = "是否将「" + list.nameAt(row) + "」的全部商品入库？"
            bookDialog.open()
        }
        onConfirmed: list.book(bookDialog.row)
    }

    AppConfirmDialog {
        id: deleteDialog
        objectName: "comboDeleteDialog"
        property int row: -1
        title: root.preStock ? "删除预入库单" : "删除组合"
        cancelText: "取消"
        confirmText: "删除"
        destructive: true
        function openFor(row) {
            deleteDialog.row = row
            deleteDialog.message = root.preStock ? "确定删除「" + list.nameAt(row) + "」？"
                                                 : "确定删除组合「" + list.nameAt(row) + "」？"
            deleteDialog.open()
        }
        onConfirmed: list.remove(deleteDialog.row)
    }

    ComboEditDialog {
        id: editDialog
        list: list
    }

    CashierHistoryPage {
        id: historyPage
        objectName: "comboHistoryPage"
        controller: list
        isCombination: true
    }

    component HeaderButton: Button {
        id: headerButton
        flat: true
        font.capitalization: Font.MixedCase
        font.pixelSize: 14
        focusPolicy: Qt.NoFocus
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: headerButton.icon.name; size: 20; color: AppTheme.primary }
            Text { text: headerButton.text; color: AppTheme.primary; font: headerButton.font }
        }
    }

    component IconAction: ToolButton {
        id: action
        property string glyph
        property string tip
        property color tint
        focusPolicy: Qt.NoFocus
        contentItem: AppIcon { name: action.glyph; size: 22; color: action.tint }
        ToolTip.visible: hovered
        ToolTip.text: action.tip
        ToolTip.delay: 500
    }
}
