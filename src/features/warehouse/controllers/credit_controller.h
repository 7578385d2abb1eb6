#pragma once

#include "credit_models.h"
#include "ui/app_database.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

// The credit view: open receivables and payables of warehouse 1, their
// settlement in whole or in part, and the settled ones.
class CreditController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY databaseChanged)
    Q_PROPERTY(CreditListModel* receivables READ receivables CONSTANT)
    Q_PROPERTY(CreditListModel* payables READ payables CONSTANT)
    Q_PROPERTY(SettledCreditModel* settledReceivables READ settledReceivables CONSTANT)
    Q_PROPERTY(SettledCreditModel* settledPayables READ settledPayables CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool settledLoading READ settledLoading NOTIFY loadingChanged)
    // A settlement is chosen in the dialogs and not yet done.
    Q_PROPERTY(bool settling READ settling NOTIFY settlingChanged)

public:
    // 0: receivables, 1: payables (the tab index).
    static CreditSide sideOf(int tab) { return tab == 1 ? CreditSide::payable : CreditSide::receivable; }

    explicit CreditController(QObject* parent = nullptr);

    CreditListModel* receivables() { return &m_receivables; }
    CreditListModel* payables() { return &m_payables; }
    SettledCreditModel* settledReceivables() { return &m_settledReceivables; }
    SettledCreditModel* settledPayables() { return &m_settledPayables; }
    bool loading() const { return m_loads > 0; }
    bool settledLoading() const { return m_settledLoads > 0; }
    bool settling() const { return m_pending.has_value(); }

    // Both open lists.
    Q_INVOKABLE void load();
    QCoro::Task<> readOpen(int tab);
    // Both settled lists.
    Q_INVOKABLE void loadSettled();
    QCoro::Task<> readSettled(int tab);

    // Starts the settlement of a shown item; the texts of its dialogs
    // (title, line, whole, part, wholeQuestion, partTitle, partHint), or an
    // empty map when there is no such row.
    Q_INVOKABLE QVariantMap beginSettle(int tab, int row);
    Q_INVOKABLE void cancelSettle() { setPending(std::nullopt); }
    // Settles the rest of the item begun. Answers {ok, message}: ok false and
    // no message when nothing is begun (a second press), so nothing is settled twice.
    Q_INVOKABLE QVariantMap settleWhole();
    // Settles the typed amount; a refusal answers ok false with its message
    // and keeps the settlement begun.
    Q_INVOKABLE QVariantMap settlePart(const QString& typed);

    // The refusal of a typed part payment, none when it may be settled.
    static std::optional<QString> partRefusal(const QString& typed, double rest, CreditSide side);
    // What a settlement of `paidNow` on `item` says.
    static QString settledMessage(const CreditItem& item, double paidNow, CreditSide side);

signals:
    void databaseChanged();
    void loadingChanged();
    void settlingChanged();
    // A credit of that tab was settled (whole or part).
    void settled(int tab);

private:
    struct Pending {
        int tab = 0;
        CreditItem item;
    };
    CreditListModel& openModel(int tab) { return tab == 1 ? m_payables : m_receivables; }
    void setPending(std::optional<Pending> pending);
    QVariantMap settle(double paidNow);

    QPointer<AppDatabase> m_database;
    CreditListModel m_receivables{CreditSide::receivable};
    CreditListModel m_payables{CreditSide::payable};
    SettledCreditModel m_settledReceivables{CreditSide::receivable};
    SettledCreditModel m_settledPayables{CreditSide::payable};
    quint64 m_openTickets[2] = {0, 0};
    quint64 m_settledTickets[2] = {0, 0};
    int m_loads = 0;
    int m_settledLoads = 0;
    std::optional<Pending> m_pending;
};
