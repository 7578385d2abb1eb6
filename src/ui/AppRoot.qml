import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Stockmere
import Stockmere.State

// Everything inside the window: the phone gate around the navigator, and the
// busy overlay and floating message above it.
Item {
    id: root

    property alias navigator: navigator

    Binding { target: DeviceLayout; property: "windowWidth"; value: root.width }
    Binding { target: DeviceLayout; property: "windowHeight"; value: root.height }

    readonly property var pages: ({
        "/splash": splashPage,
        "/login": loginPage,
        "/": dashboardPage,
        "/profile": profilePage,
        "/cashier": cashierPage,
        "/combination": combinationPage,
        "/prestock": preStockPage,
        "/settings": settingsPage,
        "/xls-build": xlsBuildPage,
        "/printer": printerPage
    })

    function pageFor(location) {
        const page = pages[location]
        if (!page)
            console.warn("no page for location", location)
        return page
    }

    Component { id: splashPage; SplashPage {} }
    Component { id: loginPage; LoginPage {} }
    Component { id: dashboardPage; DashboardPage {} }
    Component { id: profilePage; ProfilePage {} }
    Component { id: cashierPage; CashierPage {} }
    Component { id: combinationPage; CombinationPage {} }
    Component { id: preStockPage; PreStockPage {} }
    Component { id: xlsBuildPage; XlsBuildPage {} }
    Component { id: settingsPage; SettingsPage {} }
    Component { id: printerPage; BluetoothPrinterPage {} }

    MobileUnsupportedGate {
        anchors.fill: parent

        StackView {
            id: navigator
            anchors.fill: parent
            // Pages change without a transition, in and out.
            pushEnter: Transition {}
            pushExit: Transition {}
            popEnter: Transition {}
            popExit: Transition {}
            replaceEnter: Transition {}
            replaceExit: Transition {}
            initialItem: root.pageFor(AppRouter.location)
        }
    }

    Connections {
        target: AppRouter
        function onReplaced(location, extra) {
            const page = root.pageFor(location)
            if (!page)
                return
            navigator.clear(StackView.Immediate)
            navigator.push(page, { "routeExtra": extra }, StackView.Immediate)
        }
        function onPushed(location, extra) {
            const page = root.pageFor(location)
            if (page)
                navigator.push(page, { "routeExtra": extra }, StackView.Immediate)
        }
        function onPopped() {
            if (navigator.depth > 1)
                navigator.pop(StackView.Immediate)
        }
    }

    // Print jobs end while the user may be on another page.
    Connections {
        target: ReceiptPrinter
        function onFinished(ok, zhText, enText) { AppToast.show(AppStrings.text(zhText, enText), ok ? 2000 : 4000) }
    }

    AppUploadOverlay {
        anchors.fill: parent
    }

    AppLoadingOverlay {
        anchors.fill: parent
    }

    // Above every popup too: a dialog's refusal toast must not hide behind the dialog.
    AppToastHost {
        parent: Overlay.overlay
        anchors.fill: parent
        z: 10000
    }
}
