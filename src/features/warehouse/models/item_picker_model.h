#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

#include <vector>

// The item picker of a statistics filter: the items to choose from (kinds,
// goods names or parties, possibly thousands), a search that narrows the
// rows shown, and the chosen set, which keeps items the search hides.
class ItemPickerModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, CheckedRole };

    explicit ItemPickerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A fresh picker: these items, this selection, no search.
    void reset(const QStringList& items, const QStringList& chosen);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    int chosenCount() const { return int(m_chosen.size()); }
    int shownCount() const { return int(m_shown.size()); }
    // The chosen items in the order of the item list (then any chosen item not listed).
    QStringList chosen() const;

    Q_INVOKABLE void toggle(int row);
    // "全选" / "清空": add or remove every item shown.
    Q_INVOKABLE void chooseShown();
    Q_INVOKABLE void clearShown();

signals:
    void searchTextChanged();
    void chosenChanged();
    void shownChanged();

private:
    void refilter();

    QStringList m_items;
    QStringList m_lowerItems;
    std::vector<int> m_shown;
    QSet<QString> m_chosen;
    QStringList m_chosenOrder; // the selection as given, for items no longer listed
    QString m_search;
};
