#pragma once

#include "features/warehouse/models/extension_records.h"
#include "ui/app_database.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The groups of one specification template: title, number of options, options.
class SpecGroupModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, CountTextRole, OptionsRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGroups(QList<SpecGroup> groups);
    const QList<SpecGroup>& groups() const { return m_groups; }
    int count() const { return int(m_groups.size()); }

signals:
    void countChanged();

private:
    QList<SpecGroup> m_groups;
};

// The specification template view: the colour and the size options of the
// first template of each type in warehouse 1, edited option by option.
class GoodsSpecsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    // The colour tab is shown, else the size tab.
    Q_PROPERTY(bool colorTab READ colorTab WRITE setColorTab NOTIFY tabChanged)
    Q_PROPERTY(SpecGroupModel* groups READ groups CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // "颜色" or "尺码".
    Q_PROPERTY(QString word READ word NOTIFY tabChanged)

public:
    explicit GoodsSpecsController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    bool colorTab() const { return m_colorTab; }
    void setColorTab(bool colorTab);
    SpecGroupModel* groups() { return &m_groups; }
    bool loading() const { return m_loading; }
    QString word() const;

    Q_INVOKABLE void reload() { reloadTask(); }
    QCoro::Task<> reloadTask();
    // Appends a new option to a group of the shown template and stores it; false when nothing changed.
    Q_INVOKABLE bool addOption(int groupIndex, const QString& option);
    // Removes every occurrence of the option from the group and stores the rest.
    Q_INVOKABLE bool removeOption(int groupIndex, const QString& option);

signals:
    void databaseChanged();
    void tabChanged();
    void loadingChanged();
    // A text for the snack bar.
    void message(const QString& text);

private:
    // The first template of the shown type, or null.
    const GoodsSpec* shownTemplate() const;
    void showTab();
    bool store(int groupIndex, const QStringList& options);

    QPointer<AppDatabase> m_database;
    SpecGroupModel m_groups;
    QList<GoodsSpec> m_templates;
    bool m_colorTab = true;
    bool m_loading = false;
    quint64 m_ticket = 0;
};
