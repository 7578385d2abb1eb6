import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Stockmere
import Stockmere.State

// The camera scanner: the live camera view, under a framing rectangle when the
// shop wants one; the first barcode read closes the page with its code, or,
// scanning continuously, each code read is handed on and the page stays.
// Without a usable camera an overlay says so; typing the code stays possible either way.
Popup {
    id: root
    objectName: "barcodeScannerPage"
    signal finished(string code)
    // Scanning continuously: one code read; the page stays open for the next.
    signal codeRead(string code)
    property bool continuous: AppSettingsModel.toggles["scanContinuously"] === true
    property bool showFrame: AppSettingsModel.toggles["qrScanRect"] === true
    property int readCount: 0

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    // Esc leaves the page, as its back button does.
    focus: true

    property string cameraError
    property string result

    function finish(code) {
        if (root.result.length > 0 || code.length === 0)
            return
        if (root.continuous) {
            root.readCount += 1
            root.codeRead(code)
            return
        }
        root.result = code
        root.close()
    }
    onAboutToShow: {
        result = ""
        readCount = 0
        cameraError = devices.videoInputs.length === 0
                ? AppStrings.text("未检测到摄像头", "No camera was found") : ""
    }
    onClosed: root.finished(root.result)

    background: Rectangle { color: "black" }

    MediaDevices { id: devices }

    readonly property var camera: cameraLoader.item ? cameraLoader.item.camera : null

    contentItem: Item {
        // The camera is made when the page opens and released when it closes,
        // and only where a camera exists: a capture session torn down without
        // a device can hang in the media backend.
        Loader {
            id: cameraLoader
            anchors.fill: parent
            active: root.visible && devices.videoInputs.length > 0
            sourceComponent: Item {
                property alias camera: camera
                CaptureSession {
                    camera: Camera {
                        id: camera
                        active: root.cameraError.length === 0
                        cameraDevice: devices.defaultVideoInput
                        // Only the first error is shown, after the frame that reported it.
                        onErrorOccurred: (error, errorString) => {
                            if (root.cameraError.length === 0) {
                                const text = errorString.length > 0 ? errorString : "Camera error " + error
                                Qt.callLater(() => { if (root.cameraError.length === 0) root.cameraError = text })
                            }
                        }
                    }
                    videoOutput: output
                }
                VideoOutput {
                    id: output
                    anchors.fill: parent
                    fillMode: VideoOutput.PreserveAspectCrop
                }
                CameraBarcodeScanner {
                    videoSink: output.videoSink
                    continuous: root.continuous
                    onCodeFound: (code) => root.finish(code)
                }
            }
        }

        Rectangle {
            id: titleBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56
            color: "black"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 8
                spacing: 4
                ToolButton {
                    objectName: "scannerBack"
                    contentItem: AppIcon { name: "arrow_back"; color: "white" }
                    onClicked: root.close()
                }
                Text {
                    Layout.fillWidth: true
                    text: AppStrings.text("扫码", "Scan")
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                }
                ToolButton {
                    objectName: "torchButton"
                    visible: root.cameraError.length === 0 && root.camera !== null
                             && root.camera.isTorchModeSupported(Camera.TorchOn)
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("闪光灯", "Torch")
                    contentItem: AppIcon {
                        name: root.camera && root.camera.torchMode === Camera.TorchOn ? "flashlight_off" : "flashlight_on"
                        color: "white"
                    }
                    onClicked: root.camera.torchMode = root.camera.torchMode === Camera.TorchOn ? Camera.TorchOff : Camera.TorchOn
                }
                ToolButton {
                    objectName: "switchCameraButton"
                    visible: root.cameraError.length === 0 && root.camera !== null && devices.videoInputs.length > 1
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("切换摄像头", "Switch Camera")
                    contentItem: AppIcon { name: "cameraswitch"; color: "white" }
                    onClicked: {
                        const inputs = devices.videoInputs
                        let next = 0
                        for (let i = 0; i < inputs.length; ++i) {
                            if (inputs[i].id === root.camera.cameraDevice.id)
                                next = (i + 1) % inputs.length
                        }
                        root.camera.cameraDevice = inputs[next]
                    }
                }
                ToolButton {
                    objectName: "typeBarcodeButton"
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("手动输入", "Type barcode")
                    contentItem: AppIcon { name: "keyboard"; color: "white" }
                    onClicked: manual.open()
                }
            }
        }

        // The frame to hold the code in, and the hint below.
        Rectangle {
            objectName: "scanFrame"
            visible: root.cameraError.length === 0 && root.showFrame
            anchors.centerIn: parent
            width: 320
            height: 220
            radius: 16
            color: "transparent"
            border.width: 3
            border.color: AppTheme.primary
        }
        ColumnLayout {
            visible: root.cameraError.length === 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottomMargin: 28
            spacing: 8
            Text {
                Layout.alignment: Qt.AlignHCenter
                objectName: "scanHint"
                text: root.continuous && root.readCount > 0
                      ? AppStrings.text("已识别 " + root.readCount + " 个，继续扫描", root.readCount + " read, keep scanning")
                      : root.showFrame ? AppStrings.text("请将条码或二维码放入框内", "Place barcode in frame")
                                       : AppStrings.text("请将条码或二维码对准摄像头", "Point the camera at the barcode")
                color: "white"
                font.pixelSize: 15
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                flat: true
                font.capitalization: Font.MixedCase
                text: AppStrings.text("手动输入条码", "Type barcode manually")
                onClicked: manual.open()
            }
        }

        // No usable camera: say so, keep typing possible.
        Rectangle {
            objectName: "cameraErrorOverlay"
            visible: root.cameraError.length > 0
            anchors.top: titleBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            color: Qt.rgba(0, 0, 0, 0.85)
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 12
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "videocam_off"; size: 56; color: "white" }
                Text {
                    objectName: "cameraErrorTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: AppStrings.text("摄像头不可用", "Camera unavailable")
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                }
                Text {
                    objectName: "cameraErrorDetail"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.cameraError
                    color: "#CCFFFFFF"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "cameraErrorManual"
                    Layout.alignment: Qt.AlignHCenter
                    font.capitalization: Font.MixedCase
                    text: AppStrings.text("手动输入条码", "Type barcode manually")
                    onClicked: manual.open()
                }
            }
        }
    }

    ManualBarcodeDialog {
        id: manual
        onEntered: (code) => root.finish(code)
    }
}
