#pragma once

#include <QList>
#include <QString>

// The best sellers' ring: one arc per product, sized by its share of the sum,
// from the top, clockwise.
namespace DonutGeometry {

struct Arc {
    double start = 0; // radians, −π/2 is the top
    double sweep = 0; // radians, clockwise; already trimmed by the gaps
};

// The arcs drawn: each segment starts 0.01 after its start and spans its
// sweep minus 0.02 (never below 0). Empty when the sum is not above 0.
QList<Arc> arcs(const QList<double>& totals);

// The product under a tap at (x, y) in a square of side `side`, or -1 when
// the tap is outside the ring, in its hole (closer than 0.36 r) or the sum is
// not above 0.
int indexAt(double x, double y, double side, const QList<double>& totals);

// The share of one total in the sum: "37.5%"; "0%" when the sum is not above 0.
QString shareText(double total, const QList<double>& totals);

} // namespace DonutGeometry
