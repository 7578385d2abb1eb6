#pragma once

#include "features/warehouse/models/item_picker_model.h"
#include "features/warehouse/models/statistics_records.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// The choices of the statistics filter bar (time range, kinds, goods names,
// parties) and its item picker; these are the members the bar reads. A view's
// controller derives from it, says what can be chosen and reloads on filtersChosen().
class StatisticsFilterPanel : public QObject {
    Q_OBJECT
    // Dates as yyyy-MM-dd, "" for none.
    Q_PROPERTY(QString fromDate READ fromDateText NOTIFY filtersChanged)
    Q_PROPERTY(QString toDate READ toDateText NOTIFY filtersChanged)
    Q_PROPERTY(QString timeLabelZh READ timeLabelZh NOTIFY filtersChanged)
    Q_PROPERTY(QString timeLabelEn READ timeLabelEn NOTIFY filtersChanged)
    Q_PROPERTY(QStringList chosenKinds READ chosenKinds NOTIFY filtersChanged)
    Q_PROPERTY(QStringList chosenGoods READ chosenGoods NOTIFY filtersChanged)
    Q_PROPERTY(QStringList chosenParties READ chosenParties NOTIFY filtersChanged)
    Q_PROPERTY(bool hasAnyFilter READ hasAnyFilter NOTIFY filtersChanged)
    // Whether the filter bar offers each choice.
    Q_PROPERTY(bool hasKindOptions READ hasKindOptions NOTIFY optionsChanged)
    Q_PROPERTY(bool hasGoodsOptions READ hasGoodsOptions NOTIFY optionsChanged)
    Q_PROPERTY(bool hasPartyOptions READ hasPartyOptions NOTIFY optionsChanged)
    // The item picker the filter buttons open (one at a time).
    Q_PROPERTY(ItemPickerModel* picker READ picker CONSTANT)
    Q_PROPERTY(int currentYear READ currentYear NOTIFY filtersChanged)
    Q_PROPERTY(int currentMonth READ currentMonth NOTIFY filtersChanged)

public:
    explicit StatisticsFilterPanel(QObject* parent = nullptr);

    QString fromDateText() const;
    QString toDateText() const;
    QString timeLabelZh() const { return timeLabel(m_fromDate, m_toDate, true); }
    QString timeLabelEn() const { return timeLabel(m_fromDate, m_toDate, false); }
    QStringList chosenKinds() const { return m_chosenKinds; }
    QStringList chosenGoods() const { return m_chosenGoods; }
    QStringList chosenParties() const { return m_chosenParties; }
    bool hasAnyFilter() const;
    bool hasKindOptions() const { return !kindOptions().isEmpty(); }
    bool hasGoodsOptions() const { return !goodsOptions().isEmpty(); }
    bool hasPartyOptions() const { return !partyOptions().isEmpty(); }
    ItemPickerModel* picker() { return &m_picker; }
    int currentYear() const { return today().year(); }
    int currentMonth() const { return today().month(); }
    std::optional<QDate> fromDate() const { return m_fromDate; }
    std::optional<QDate> toDate() const { return m_toDate; }

    // What the pickers offer.
    virtual QStringList kindOptions() const = 0;
    virtual QStringList goodsOptions() const = 0;
    virtual QStringList partyOptions() const = 0;

    // The filter of these choices and a search text.
    StatisticsFilter filterWith(const QString& keyword) const;
    // The time button's label.
    static QString timeLabel(const std::optional<QDate>& from, const std::optional<QDate>& to, bool zh);
    // Today for the date choices; tests fix it.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }

    // The filter bar's choices; each ends in filtersChosen().
    Q_INVOKABLE void setDates(const QString& from, const QString& to);
    Q_INVOKABLE void chooseThisMonth();
    Q_INVOKABLE void chooseMonth(int year, int month);
    Q_INVOKABLE void chooseThisYear();
    Q_INVOKABLE void chooseYear(int year);
    Q_INVOKABLE void clearDates() { setDates({}, {}); }
    // Chosen goods stay only where the new kinds still offer the name.
    Q_INVOKABLE void setChosenKinds(const QStringList& kinds);
    Q_INVOKABLE void setChosenGoods(const QStringList& goods);
    Q_INVOKABLE void setChosenParties(const QStringList& parties);
    // "清空筛选": every choice at once, one reload.
    Q_INVOKABLE void clearFilters();
    // Fills the picker for "kinds", "goods" or "parties"; applyPicker stores its choice.
    Q_INVOKABLE void openPicker(const QString& which);
    Q_INVOKABLE void applyPicker();

signals:
    void filtersChanged();
    void optionsChanged();

protected:
    // A choice changed: the view loads again.
    virtual void filtersChosen() = 0;
    // Every choice cleared, without a reload.
    void resetFilters();
    QDate today() const { return m_today ? m_today() : QDate::currentDate(); }

private:
    void storeDates(std::optional<QDate> from, std::optional<QDate> to);

    ItemPickerModel m_picker;
    QString m_pickerFor;
    std::optional<QDate> m_fromDate;
    std::optional<QDate> m_toDate;
    QStringList m_chosenKinds;
    QStringList m_chosenGoods;
    QStringList m_chosenParties;
    std::function<QDate()> m_today;
};
