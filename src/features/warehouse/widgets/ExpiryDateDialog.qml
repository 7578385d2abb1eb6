import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// The expiry of a dated batch: picked directly, or a production date plus
// a shelf life in days. `chosen` carries "yyyy-MM-dd".
Dialog {
    id: root
    property string currentText
    property bool directMode: true
    property var expiry: null
    property var production: null
    signal chosen(string isoDate)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 440
    title: "设置保质期"
    closePolicy: Popup.CloseOnEscape

    function iso(d) { return Qt.formatDate(d, "yyyy-MM-dd") }
    function today() { const n = new Date(); return new Date(n.getFullYear(), n.getMonth(), n.getDate()) }
    readonly property var computed: {
        if (root.production === null)
            return null
        const days = /^\d+$/.test(daysField.text.trim()) ? parseInt(daysField.text.trim()) : 0
        return new Date(root.production.getFullYear(), root.production.getMonth(), root.production.getDate() + days)
    }
    readonly property var chosenDate: root.directMode ? root.expiry : root.computed

    onAboutToShow: {
        root.directMode = true
        root.production = null
        daysField.text = ""
        root.expiry = null
        const text = root.currentText.replace(/\./g, "-").trim()
        const m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(text)
        if (m)
            root.expiry = new Date(parseInt(m[1]), parseInt(m[2]) - 1, parseInt(m[3]))
    }

    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            spacing: 8
            RadioButton { objectName: "expiryDirect"; text: "直接选到期日"; checked: root.directMode; onClicked: root.directMode = true }
            RadioButton { objectName: "expiryProduction"; text: "生产日期 + 保质期天数"; checked: !root.directMode; onClicked: root.directMode = false }
        }
        Button {
            visible: root.directMode
            Layout.fillWidth: true
            font.capitalization: Font.MixedCase
            text: root.expiry ? "到期日：" + root.iso(root.expiry) : "选择到期日期"
            onClicked: {
                picker.mode = "expiry"
                picker.minimumDate = root.today()
                picker.maximumDate = new Date(2099, 11, 31)
                const start = root.today()
                picker.selectedDate = root.expiry ? root.expiry : new Date(start.getFullYear(), start.getMonth(), start.getDate() + 30)
                picker.open()
            }
        }
        Button {
            visible: !root.directMode
            Layout.fillWidth: true
            font.capitalization: Font.MixedCase
            text: root.production ? "生产日：" + root.iso(root.production) : "选择生产日期"
            onClicked: {
                picker.mode = "production"
                picker.minimumDate = new Date(2000, 0, 1)
                picker.maximumDate = root.today()
                picker.selectedDate = root.production ? root.production : root.today()
                picker.open()
            }
        }
        RowLayout {
            visible: !root.directMode
            LabeledTextInput { id: daysField; objectName: "shelfLifeDays"; Layout.fillWidth: true; label: "保质期天数"; hint: "例如 90"; number: true; field.validator: NumberValidator { decimal: false } }
            Text { Layout.alignment: Qt.AlignBottom; Layout.bottomMargin: 12; text: "天"; color: AppTheme.text }
        }
        Rectangle {
            visible: !root.directMode && root.computed !== null
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 8
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.1)
            Text { anchors.centerIn: parent; text: root.computed ? "到期日：" + root.iso(root.computed) : ""; color: AppTheme.text }
        }
    }

    footer: DialogButtonBox {
        Button { flat: true; text: "取消"; onClicked: root.close() }
        Button {
            objectName: "expiryConfirm"
            flat: true
            text: "确定"
            enabled: root.chosenDate !== null
            onClicked: {
                const date = root.chosenDate
                root.close()
                root.chosen(root.iso(date))
            }
        }
    }

    DatePickerDialog {
        id: picker
        property string mode
        onPicked: (isoDate) => {
            const parts = isoDate.split("-")
            const d = new Date(parseInt(parts[0]), parseInt(parts[1]) - 1, parseInt(parts[2]))
            if (picker.mode === "expiry") root.expiry = d
            else root.production = d
        }
    }
}
