import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The printer page: the receipt printer's settings beside the Bluetooth scan.
// A scan starts after the first frame and stops when the page goes.
Rectangle {
    id: root
    objectName: "bluetoothPrinterPage"
    property var routeExtra
    // The screen tests and screenshots keep the scan from starting.
    property bool scanOnOpen: true

    color: AppTheme.pageBackground

    Component.onCompleted: if (root.scanOnOpen) Qt.callLater(PrinterService.startScan)
    Component.onDestruction: PrinterService.stopScan()

    AppCard {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        radius: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 10
            ToolButton {
                objectName: "printerBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: AppRouter.pop()
            }
            Text {
                Layout.fillWidth: true
                text: AppStrings.text("蓝牙打印机", "Bluetooth Printer")
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
            AppSpinner {
                objectName: "printerScanning"
                visible: PrinterService.scanning
                running: visible
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
            }
            ToolButton {
                objectName: "printerRescan"
                visible: !PrinterService.scanning
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.text("重新扫描", "Rescan")
                contentItem: AppIcon { name: "refresh"; color: AppTheme.primary }
                onClicked: PrinterService.startScan()
            }
        }
    }

    RowLayout {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 20

        // The receipt printer.
        AppCard {
            Layout.preferredWidth: Math.min(460, root.width * 0.45)
            Layout.fillHeight: true
            Flickable {
                anchors.fill: parent
                anchors.margins: 20
                contentHeight: settings.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: settings
                    width: parent.width
                    spacing: 10

                    Text {
                        text: AppStrings.text("小票打印机", "Receipt Printer")
                        color: AppTheme.text
                        font.pixelSize: 17
                        font.bold: true
                    }
                    Text {
                        objectName: "printerCurrent"
                        Layout.fillWidth: true
                        text: ReceiptPrinter.configured
                              ? AppStrings.text("当前打印机：", "Printer: ") + ReceiptPrinter.printerText
                              : AppStrings.text("尚未设置打印机", "No printer set")
                        color: ReceiptPrinter.configured ? AppTheme.text : AppTheme.secondaryText
                        font.pixelSize: 14
                        elide: Text.ElideMiddle
                    }

                    Text { text: AppStrings.text("连接方式", "Connection"); color: AppTheme.secondaryText; font.pixelSize: 13 }
                    RowLayout {
                        spacing: 4
                        RadioButton {
                            id: networkChoice
                            objectName: "printerNetwork"
                            text: AppStrings.text("网络打印机", "Network printer")
                            checked: ReceiptPrinter.connection !== "device"
                        }
                        RadioButton {
                            id: deviceChoice
                            objectName: "printerDevice"
                            text: AppStrings.text("本机打印设备", "Printer device")
                            checked: ReceiptPrinter.connection === "device"
                        }
                    }
                    TextField {
                        id: addressField
                        objectName: "printerAddress"
                        Layout.fillWidth: true
                        text: deviceChoice.checked ? ReceiptPrinter.devicePath
                                                   : (ReceiptPrinter.connection === "network" ? ReceiptPrinter.printerText : "")
                        placeholderText: deviceChoice.checked
                                         ? AppStrings.text("设备路径，如 /dev/usb/lp0", "Device path, e.g. /dev/usb/lp0")
                                         : AppStrings.text("IP 地址，如 192.168.1.50:9100", "IP address, e.g. 192.168.1.50:9100")
                        selectByMouse: true
                        onAccepted: saveButton.clicked()
                    }
                    Button {
                        id: saveButton
                        objectName: "printerSave"
                        text: AppStrings.text("保存打印机", "Save Printer")
                        highlighted: true
                        onClicked: {
                            const answer = deviceChoice.checked ? ReceiptPrinter.setDevicePrinter(addressField.text)
                                                                : ReceiptPrinter.setNetworkPrinter(addressField.text)
                            AppToast.show(answer.ok ? AppStrings.text("打印机已保存", "Printer saved")
                                                    : AppStrings.text(answer.zh, answer.en), answer.ok ? 2000 : 4000)
                        }
                    }

                    Text { text: AppStrings.text("纸张宽度", "Paper width"); color: AppTheme.secondaryText; font.pixelSize: 13 }
                    RowLayout {
                        spacing: 4
                        RadioButton {
                            objectName: "paper58"
                            text: "58 mm"
                            checked: ReceiptPrinter.paperWidth === 58
                            onClicked: ReceiptPrinter.paperWidth = 58
                        }
                        RadioButton {
                            objectName: "paper80"
                            text: "80 mm"
                            checked: ReceiptPrinter.paperWidth === 80
                            onClicked: ReceiptPrinter.paperWidth = 80
                        }
                    }
                    Switch {
                        objectName: "printAfterSale"
                        text: AppStrings.text("每单打印小票", "Print after every sale")
                        checked: ReceiptPrinter.printAfterSale
                        onToggled: ReceiptPrinter.printAfterSale = checked
                    }
                    Switch {
                        objectName: "drawerAttached"
                        text: AppStrings.text("已接钱箱", "Cash drawer attached")
                        checked: ReceiptPrinter.drawerAttached
                        onToggled: ReceiptPrinter.drawerAttached = checked
                    }
                    RowLayout {
                        spacing: 10
                        Button {
                            objectName: "printTestPage"
                            text: AppStrings.text("打印测试页", "Print Test Page")
                            enabled: ReceiptPrinter.configured && !ReceiptPrinter.busy
                            onClicked: ReceiptPrinter.printTestPage()
                        }
                        Button {
                            objectName: "openDrawer"
                            visible: ReceiptPrinter.drawerAttached
                            text: AppStrings.text("打开钱箱", "Open Drawer")
                            enabled: ReceiptPrinter.configured && !ReceiptPrinter.busy
                            onClicked: ReceiptPrinter.openDrawer()
                        }
                        AppSpinner {
                            visible: ReceiptPrinter.busy
                            running: visible
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                        }
                    }
                }
            }
        }

        // Nearby Bluetooth devices.
        AppCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: devices
                objectName: "bluetoothDevices"
                anchors.fill: parent
                anchors.margins: 20
                clip: true
                spacing: 4
                model: PrinterService.devices
                ScrollBar.vertical: ScrollBar {}
                header: ColumnLayout {
                    width: devices.width
                    spacing: 8
                    Text {
                        objectName: "bluetoothHint"
                        text: AppStrings.text("请先开启系统蓝牙", "Please turn on Bluetooth")
                        color: AppTheme.error
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "bluetoothError"
                        Layout.fillWidth: true
                        visible: PrinterService.error.length > 0
                        text: PrinterService.error
                        color: AppTheme.error
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                    }
                    Text {
                        text: AppStrings.text("可用设备", "Available Devices")
                        color: AppTheme.text
                        font.pixelSize: 17
                        font.bold: true
                        Layout.topMargin: 6
                    }
                    Text {
                        objectName: "bluetoothEmpty"
                        visible: PrinterService.deviceCount === 0
                        text: PrinterService.scanning ? AppStrings.text("正在扫描…", "Scanning…")
                                                      : AppStrings.text("未发现设备，点击右上角重新扫描", "No devices, tap rescan")
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                        Layout.bottomMargin: 6
                    }
                }
                delegate: ItemDelegate {
                    id: deviceRow
                    required property string name
                    required property string address
                    required property int rssi
                    width: devices.width
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: "bluetooth"; color: AppTheme.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: deviceRow.name.length > 0 ? deviceRow.name
                                                                : AppStrings.text("未命名设备", "Unnamed device")
                                color: AppTheme.text
                                font.pixelSize: 15
                                elide: Text.ElideRight
                            }
                            Text {
                                text: deviceRow.address
                                color: AppTheme.secondaryText
                                font.pixelSize: 12
                            }
                        }
                        Text {
                            text: deviceRow.rssi + " dBm"
                            color: AppTheme.secondaryText
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
