#pragma once

#include "features/warehouse/data/warehouse_repository.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QtTest>

#include <memory>

// A cashier panel over a small shop, for tests that drive it as a shop
// assistant does: each test gets a fresh shop in the next warehouse of the
// same database file (ten at most per test program).
class CashierScreenTest : public QuickTestSupport::QmlScreenTest {
protected:
    // From init() and cleanup().
    void openShop()
    {
        ++m_warehouse;
        QVERIFY2(m_warehouse <= 10, "a test program has ten warehouses");
        const int w = m_warehouse;
        WarehouseRepository shop(m_context->database);
        shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, w, 5, 2, 3, false, {}, QStringLiteral("6901234567892"));
        shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, w, 4, 2, 3);
        shop.addStockIn(QStringLiteral("礼品"), QStringLiteral("礼盒"), {}, w, 3, 60, 100, false, {}, QStringLiteral("100100"));
        shop.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1"), QStringLiteral("A2")},
                          QStringLiteral("900"), 1200, {}, w);
        m_context->toast.hide();

        m_panel = create("CashierPanel {}", QSize(1100, 760), {{QStringLiteral("warehouseId"), w}});
        QVERIFY2(m_panel, qPrintable(m_createError));
        QTRY_VERIFY(!cashier()->property("loadingInventory").toBool() && !cashier()->property("loadingHistory").toBool());
        QTRY_VERIFY(m_panel->hasActiveFocus());
    }
    void closeShop()
    {
        m_panel.reset();
        m_context->readPool.waitForDone();
    }

    QObject* popup(const char* name) const { return m_panel->findChild<QObject*>(QLatin1String(name)); }
    QObject* cashier() const { return m_panel->property("controller").value<QObject*>(); }
    // What a keyboard-wedge scanner types, key by key, before its Enter.
    void scan(const QString& code)
    {
        for (const QChar c : code)
            QTest::keyClick(m_window.get(), c.toLatin1());
    }
    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? textField(item)->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    QString cartText(int row, const QString& name) const
    {
        QQuickItem* line = find(QStringLiteral("cartRow_%1").arg(row));
        QQuickItem* item = line ? findIn(line, name) : nullptr;
        return item ? item->property("text").toString() : QString();
    }

    std::unique_ptr<QQuickItem> m_panel;
    int m_warehouse = 0;
};
