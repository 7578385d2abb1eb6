import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The record tabs' filters: time, kinds, goods, parties, and "clear all".
// The panel controller holds every choice; this bar only shows and asks.
Flow {
    id: root
    required property var panel
    spacing: 8

    component FilterChip: Button {
        id: chip
        property bool active: false
        property string glyph: ""
        flat: true
        implicitHeight: 36
        topInset: 0
        bottomInset: 0
        leftPadding: 12
        rightPadding: 12
        font.pixelSize: 13
        font.capitalization: Font.MixedCase
        contentItem: RowLayout {
            spacing: 4
            AppIcon {
                visible: chip.glyph.length > 0
                name: chip.glyph
                size: 16
                color: chip.active ? AppTheme.primary : AppTheme.secondaryText
            }
            Text {
                text: chip.text
                font: chip.font
                color: chip.active ? AppTheme.primary : AppTheme.text
            }
            AppIcon { name: "arrow_drop_down"; size: 18; color: chip.active ? AppTheme.primary : AppTheme.secondaryText }
        }
        background: Rectangle {
            radius: 18
            color: chip.active ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10) : "transparent"
            border.width: 1
            border.color: chip.active ? AppTheme.primary : Qt.rgba(AppTheme.outline.r, AppTheme.outline.g, AppTheme.outline.b, 0.45)
        }
    }

    function chipLabel(label, chosen) {
        return chosen.length > 0 ? label + "·" + chosen.length + "项" : label
    }

    FilterChip {
        id: timeButton
        objectName: "filterTime"
        glyph: "event"
        text: AppStrings.isZh ? root.panel.timeLabelZh : root.panel.timeLabelEn
        active: root.panel.fromDate.length > 0 || root.panel.toDate.length > 0
        onClicked: timeMenu.opened ? timeMenu.close() : timeMenu.popup(timeButton, 0, timeButton.height + 4)
    }
    FilterChip {
        objectName: "filterKinds"
        visible: root.panel.hasKindOptions
        text: root.chipLabel(AppStrings.text("种类", "Category"), root.panel.chosenKinds)
        active: root.panel.chosenKinds.length > 0
        onClicked: picker.openFor("kinds", AppStrings.text("选择商品种类", "Select Categories"))
    }
    FilterChip {
        objectName: "filterGoods"
        visible: root.panel.hasGoodsOptions
        text: root.chipLabel(AppStrings.text("商品", "Goods"), root.panel.chosenGoods)
        active: root.panel.chosenGoods.length > 0
        onClicked: picker.openFor("goods", AppStrings.text("选择商品名称", "Select Goods"))
    }
    FilterChip {
        objectName: "filterParties"
        visible: root.panel.hasPartyOptions
        text: root.chipLabel("供应商/客户", root.panel.chosenParties)
        active: root.panel.chosenParties.length > 0
        onClicked: picker.openFor("parties", "选择供应商/客户")
    }
    Button {
        objectName: "filterClear"
        visible: root.panel.hasAnyFilter
        flat: true
        implicitHeight: 36
        topInset: 0
        bottomInset: 0
        font.pixelSize: 13
        font.capitalization: Font.MixedCase
        text: AppStrings.text("清空筛选", "Clear")
        Material.foreground: AppTheme.secondary
        icon.source: ""
        onClicked: root.panel.clearFilters()
    }

    Menu {
        id: timeMenu
        objectName: "timeMenu"
        MenuItem { objectName: "timeThisMonth"; text: AppStrings.text("本月", "This month"); onTriggered: root.panel.chooseThisMonth() }
        MenuItem {
            objectName: "timePickMonth"
            text: AppStrings.text("选择月份（整月）…", "Pick month…")
            onTriggered: monthPicker.openAt(root.panel.fromDate.length > 0 ? Number(root.panel.fromDate.substring(0, 4)) : root.panel.currentYear)
        }
        MenuItem { objectName: "timeThisYear"; text: AppStrings.text("今年", "This year"); onTriggered: root.panel.chooseThisYear() }
        MenuItem {
            objectName: "timePickYear"
            text: AppStrings.text("选择年份（整年）…", "Pick year…")
            onTriggered: yearPicker.openAt(root.panel.fromDate.length > 0 ? Number(root.panel.fromDate.substring(0, 4)) : root.panel.currentYear)
        }
        MenuItem {
            objectName: "timeCustom"
            text: AppStrings.text("自定义日期范围…", "Custom range…")
            onTriggered: rangePicker.openWith(root.panel.fromDate, root.panel.toDate)
        }
        MenuItem {
            objectName: "timeClear"
            visible: root.panel.fromDate.length > 0 || root.panel.toDate.length > 0
            height: visible ? implicitHeight : 0
            text: AppStrings.text("清除时间筛选", "Clear")
            onTriggered: root.panel.clearDates()
        }
    }

    ItemPickerDialog {
        id: picker
        panel: root.panel
    }
    MonthPickerDialog {
        id: monthPicker
        currentYear: root.panel.currentYear
        currentMonth: root.panel.currentMonth
        onPicked: (year, month) => root.panel.chooseMonth(year, month)
    }
    YearPickerDialog {
        id: yearPicker
        lastYear: root.panel.currentYear + 1
        onPicked: (year) => root.panel.chooseYear(year)
    }
    DateRangeDialog {
        id: rangePicker
        currentYear: root.panel.currentYear
        onPicked: (from, to) => root.panel.setDates(from, to)
    }
}
