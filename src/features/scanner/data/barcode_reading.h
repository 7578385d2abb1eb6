#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// Reading barcodes: from an image (a camera frame), from what a detection
// reports, and from what a scanner or a person typed into a dialog.
namespace BarcodeReading {

// Every barcode found in the image, each as its text, in reading order.
// Grey levels are enough; colour frames are converted first.
QStringList decode(const QImage& image);

// What the scan and manual dialogs accept: the text trimmed, none when blank
// (the dialog then stays open). A keyboard-wedge scanner is typing like anyone else.
std::optional<QString> confirmedText(const QString& typed);

// The code a camera page closes with, from the first detection report that
// holds a non-empty value; GS1 group separators (0x1D) are removed. Later
// reports are ignored, so two detections in quick succession give one code.
// Scanning continuously, every code is taken once each time it comes into
// view: a code the previous report already showed is not taken again until a
// report without it (a camera reads the same label in frame after frame).
class Detection {
public:
    std::optional<QString> take(const QStringList& rawValues);
    bool handled() const { return m_handled; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    bool continuous() const { return m_continuous; }

private:
    bool m_handled = false;
    bool m_continuous = false;
    QStringList m_inView; // continuous: codes taken or waiting, still in view
};

} // namespace BarcodeReading
