/*
 * Holds the date range and the chosen kinds, goods and parties of a statistics view and turns them
 * into a StatisticsFilter. The date setters meet in storeDates(), and each setter stores first,
 * emits its signals next and calls the virtual filtersChosen() last, so a derived controller
 * reloads from state that is already complete. The picker works in two steps: openPicker() notes
 * which list it was filled from, and applyPicker() sends the result to that list's setter.
 */
#include "statistics_filter_panel.h"

#include <QSet>

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");

// Blank, malformed and impossible dates such as "2023-02-30" all give nullopt, which stands for an
// open end of the range.
std::optional<QDate> dateOf(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), kDateForm);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

StatisticsFilterPanel::StatisticsFilterPanel(QObject* parent) : QObject(parent) {}

QString StatisticsFilterPanel::fromDateText() const
{
    return m_fromDate ? m_fromDate->toString(kDateForm) : QString();
}

QString StatisticsFilterPanel::toDateText() const
{
    return m_toDate ? m_toDate->toString(kDateForm) : QString();
}

bool StatisticsFilterPanel::hasAnyFilter() const
{
    return !m_chosenKinds.isEmpty() || !m_chosenGoods.isEmpty() || !m_chosenParties.isEmpty() || m_fromDate
        || m_toDate;
}

StatisticsFilter StatisticsFilterPanel::filterWith(const QString& keyword) const
{
    StatisticsFilter filter;
    filter.startDate = m_fromDate;
    filter.endDate = m_toDate;
    filter.keyword = keyword.trimmed();
    filter.kinds = m_chosenKinds;
    filter.names = m_chosenGoods;
    filter.parties = m_chosenParties;
    return filter;
}

QString StatisticsFilterPanel::timeLabel(const std::optional<QDate>& from, const std::optional<QDate>& to, bool zh)
{
    if (!from && !to)
        return zh ? QStringLiteral("时间") : QStringLiteral("Time");
    if (!to)
        return QStringLiteral("≥ ") + from->toString(kDateForm);
    if (!from)
        return QStringLiteral("≤ ") + to->toString(kDateForm);
    if (from->year() == to->year() && *from == QDate(from->year(), 1, 1) && *to == QDate(from->year(), 12, 31))
        return QString::number(from->year()) + (zh ? QStringLiteral("年") : QString());
    // The last day comes from the calendar: 2024-02-01 to 2024-02-29 reads "2024-02", but ending
    // on the 28th it stays a full range because 2024 is a leap year.
    if (from->year() == to->year() && from->month() == to->month() && from->day() == 1
        && to->day() == to->daysInMonth())
        return from->toString(QStringLiteral("yyyy-MM"));
    return from->toString(kDateForm) + QStringLiteral(" ~ ") + to->toString(kDateForm);
}

void StatisticsFilterPanel::storeDates(std::optional<QDate> from, std::optional<QDate> to)
{
    m_fromDate = from;
    m_toDate = to;
    emit filtersChanged();
    filtersChosen();
}

// Text that does not parse clears its end of the range instead of keeping the old date;
// clearDates() relies on this.
void StatisticsFilterPanel::setDates(const QString& from, const QString& to)
{
    storeDates(dateOf(from), dateOf(to));
}

void StatisticsFilterPanel::chooseThisMonth()
{
    chooseMonth(today().year(), today().month());
}

void StatisticsFilterPanel::chooseMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // A month outside 1 to 12 leaves the stored range as it was and causes no reload.
    if (!first.isValid())
        return;
    storeDates(first, QDate(year, month, first.daysInMonth()));
}

void StatisticsFilterPanel::chooseThisYear()
{
    chooseYear(today().year());
}

void StatisticsFilterPanel::chooseYear(int year)
{
    // QDate has no year 0, so chooseYear(0) stops here.
    if (!QDate(year, 1, 1).isValid())
        return;
    storeDates(QDate(year, 1, 1), QDate(year, 12, 31));
}

void StatisticsFilterPanel::setChosenKinds(const QStringList& kinds)
{
    // Must be stored before goodsOptions() is called, so that a derived class that narrows the
    // goods by kind answers for the new kinds.
    m_chosenKinds = kinds;
    if (!m_chosenGoods.isEmpty()) {
        const QStringList names = goodsOptions();
        // The set keeps each lookup cheap, while looping over the chosen goods preserves their
        // order.
        const QSet<QString> available(names.cbegin(), names.cend());
        QStringList kept;
        for (const QString& name : std::as_const(m_chosenGoods)) {
            if (available.contains(name))
                kept.append(name);
        }
        m_chosenGoods = kept;
    }
    emit filtersChanged();
    emit optionsChanged();
    filtersChosen();
}

void StatisticsFilterPanel::setChosenGoods(const QStringList& goods)
{
    m_chosenGoods = goods;
    emit filtersChanged();
    filtersChosen();
}

void StatisticsFilterPanel::setChosenParties(const QStringList& parties)
{
    m_chosenParties = parties;
    emit filtersChanged();
    emit optionsChanged();
    filtersChosen();
}

// Leaves optionsChanged() and the reload to the caller, as clearFilters() shows.
void StatisticsFilterPanel::resetFilters()
{
    m_fromDate.reset();
    m_toDate.reset();
    m_chosenKinds.clear();
    m_chosenGoods.clear();
    m_chosenParties.clear();
    emit filtersChanged();
}

void StatisticsFilterPanel::clearFilters()
{
    resetFilters();
    emit optionsChanged();
    filtersChosen();
}

void StatisticsFilterPanel::openPicker(const QString& which)
{
    // An unknown name is cleared again in the last branch, so a later applyPicker() stores
    // nothing.
    m_pickerFor = which;
    if (which == QLatin1String("kinds"))
        m_picker.reset(kindOptions(), m_chosenKinds);
    else if (which == QLatin1String("goods"))
        m_picker.reset(goodsOptions(), m_chosenGoods);
    else if (which == QLatin1String("parties"))
        m_picker.reset(partyOptions(), m_chosenParties);
    else
        m_pickerFor.clear();
}

void StatisticsFilterPanel::applyPicker()
{
    const QStringList chosen = m_picker.chosen();
    if (m_pickerFor == QLatin1String("kinds"))
        setChosenKinds(chosen);
    else if (m_pickerFor == QLatin1String("goods"))
        setChosenGoods(chosen);
    else if (m_pickerFor == QLatin1String("parties"))
        setChosenParties(chosen);
}
