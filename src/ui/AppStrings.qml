pragma Singleton
import QtQuick
import Stockmere.State

// Chooses the Chinese or English text of a pair; bindings that call text()
// follow language changes because they read AppLocaleModel.isZh.
QtObject {
    readonly property bool isZh: AppLocaleModel.isZh

    function text(zh, en) {
        return AppLocaleModel.isZh ? zh : en
    }

    readonly property string appName: isZh ? "货栈通" : "Stockmere"
    readonly property string stockIn: isZh ? "入库" : "Stock In"
    readonly property string stockOut: isZh ? "出库" : "Stock Out"
    readonly property string profile: isZh ? "个人中心" : "Profile"
    readonly property string logout: isZh ? "退出登录" : "Logout"
    readonly property string setup: isZh ? "设置" : "Setup"
    readonly property string settings: isZh ? "设置" : "Settings"
    readonly property string todaySummary: isZh ? "当月概览" : "Monthly Overview"
}
