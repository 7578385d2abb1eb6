import QtQuick
import Stockmere

// The one way every screen reads a barcode: scan() shows the scan dialog (a
// scanner's burst or a typed code), or, when asked there, the camera page;
// `finished` carries the code, or "" when the user cancelled; scanning
// continuously with the camera, it carries each code read, then "" when the page closes. Declare it
// inside the calling screen: the camera opens only while that screen shows.
Item {
    id: root
    signal finished(string code)
    property bool busy: false

    function scan() {
        if (root.busy)
            return
        root.busy = true
        scanDialog.open()
    }

    function done(code) {
        root.busy = false
        root.finished(code)
    }

    BarcodeScanDialog {
        id: scanDialog
        property bool answered: false
        onAboutToShow: answered = false
        onScanned: (code) => { answered = true; root.done(code) }
        onCameraRequested: {
            answered = true
            if (root.visible)
                camera.open()
            else
                root.done("")
        }
        onClosed: if (!answered) root.done("")
    }

    BarcodeScannerPage {
        id: camera
        onFinished: (code) => root.done(code)
        onCodeRead: (code) => root.finished(code)
    }
}
