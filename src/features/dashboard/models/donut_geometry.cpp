/*
 * Turns a list of totals into the arcs of a ring, the hit test for a tap and a percentage text.
 * Each public function divides by the same plain sum and leaves early unless it is above 0, so no
 * division by zero is reached. Drawing and hit test both start at the top and run clockwise, which
 * keeps a tap matched to the arc seen there.
 */
#include "features/dashboard/models/donut_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DonutGeometry {

namespace {

double sumOf(const QList<double>& totals)
{
    double sum = 0;
    for (double total : totals)
        sum += total;
    return sum;
}

} // namespace

QList<Arc> arcs(const QList<double>& totals)
{
    const double sum = sumOf(totals);
    QList<Arc> result;
    if (!(sum > 0))
        return result;
    constexpr double full = 2 * std::numbers::pi;
    double start = -std::numbers::pi / 2;
    for (double total : totals) {
        // Totals 1 and 3 give sweeps of π/2 and 3π/2, starting at −π/2 and 0. The start moves on
        // by the untrimmed sweep, so the gaps do not add up.
        const double sweep = total / sum * full;
        result.append({start + 0.01, std::clamp(sweep - 0.02, 0.0, full)});
        start += sweep;
    }
    return result;
}

int indexAt(double x, double y, double side, const QList<double>& totals)
{
    const double sum = sumOf(totals);
    if (!(sum > 0) || totals.isEmpty())
        return -1;
    const double r = side / 2;
    const double dx = x - r;
    const double dy = y - r;
    const double d = std::hypot(dx, dy);
    if (d > r || d < 0.36 * r)
        return -1;
    constexpr double full = 2 * std::numbers::pi;
    // With y pointing down, atan2 grows clockwise from the right-hand side; the quarter turn moves
    // its zero to the top.
    double angle = std::atan2(dy, dx) + std::numbers::pi / 2;
    while (angle < 0)
        angle += full;
    while (angle >= full)
        angle -= full;
    const double fraction = angle / full;
    double running = 0;
    for (int i = 0; i < totals.size(); ++i) {
        running += totals.at(i) / sum;
        if (fraction <= running)
            return i;
    }
    // Rounding can leave the running sum just below 1, so a tap at the very end falls to the last
    // product.
    return int(totals.size()) - 1;
}

QString shareText(double total, const QList<double>& totals)
{
    const double sum = sumOf(totals);
    if (!(sum > 0))
        return QStringLiteral("0%");
    return QString::number(total / sum * 100, 'f', 1) + QLatin1Char('%');
}

} // namespace DonutGeometry
