/*
 * Lets QML set, change or clear the operation password and see whether one is set. setStore()
 * attaches a store, whose changed signal runs refresh(); submit() checks the new password, hands
 * it to the store and then calls refresh() as well. With a store attached, submit() reports its
 * outcome through the message signal.
 */
#include "features/settings/controllers/operation_password_controller.h"

OperationPasswordController::OperationPasswordController(QObject* parent) : QObject(parent) {}

void OperationPasswordController::setStore(OperationPasswordStore* store)
{
    if (m_store == store)
        return;
    disconnect(m_storeConnection);
    m_store = store;
    if (m_store)
        m_storeConnection = connect(m_store, &OperationPasswordStore::changed, this, &OperationPasswordController::refresh);
    // The new store has not been asked yet, so m_hasPassword still holds the previous answer until
    // refresh() updates both.
    m_known = false;
    emit storeChanged();
    emit stateChanged();
}

void OperationPasswordController::refresh()
{
    if (!m_store)
        return;
    m_hasPassword = m_store->hasPassword();
    m_known = true;
    emit stateChanged();
}

bool OperationPasswordController::submit(const QString& current, const QString& next)
{
    if (!m_store)
        return false;
    // The trimmed text is what gets checked and stored: " 1234 " becomes "1234", and a text of
    // spaces alone becomes the empty one.
    const QString trimmed = next.trimmed();
    if (!OperationPasswordStore::isValidPassword(trimmed)) {
        say(m_cardTexts ? QStringLiteral("请输入 4-8 位数字") : QStringLiteral("请输入4-8位数字"),
            QStringLiteral("Enter 4-8 digits"));
        return false;
    }
    if (!m_store->changePassword(current, trimmed)) {
        say(QStringLiteral("操作密码错误"), QStringLiteral("Wrong password"));
        return false;
    }
    if (trimmed.isEmpty())
        say(QStringLiteral("操作密码已清除"), QStringLiteral("Operation password cleared"));
    else
        say(QStringLiteral("操作密码已设置"), QStringLiteral("Operation password set"));
    refresh();
    return true;
}
