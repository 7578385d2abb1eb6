#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct zip;
class QIODevice;

// One stored cell.
struct XlsxCell {
    enum class Type { Number, String, InlineString, Bool, Error };
    Type type = Type::Number;
    // The shown text: the shared or inline string, or the stored value as written.
    QString text;
    // Number and Bool cells.
    double number = 0;
    // Index into the workbook's cell formats, and whether its font is bold.
    int style = 0;
    bool bold = false;
};

// A picture of a drawing, by the cell its top-left corner sits in.
struct XlsxPicture {
    int row = 0;    // 1-based
    int column = 0; // 1-based
    qint64 widthEmu = 0;
    qint64 heightEmu = 0;
    QString media; // the entry holding its bytes, e.g. "xl/media/image1.png"
};

// The cells of one <row>, in document order, each with its 1-based position.
struct XlsxRow {
    struct Entry {
        int row = 0;
        int column = 0;
        XlsxCell cell;
    };
    int number = 0; // 1-based
    QList<Entry> cells;

    const XlsxCell* cell(int column) const;
};

// Why a read stopped, for callers that word their own messages.
enum class XlsxFailure {
    none,
    notAnArchive,
    missingPart,
    entryTooLarge,    // larger than maxEntryBytes, declared or real
    compressionRatio, // inflates beyond maxCompressionRatio
    documentType,     // a DTD, and with it any entity declaration
    tooManyStrings,   // more shared strings than maxSharedStrings
    textTooLong,      // a string or value longer than maxCellText
    malformed,        // bad XML, a damaged entry, a shared string out of range
};

// Bounds on what an untrusted workbook may make the reader do.
struct XlsxLimits {
    qint64 maxEntryBytes = qint64(100) * 1024 * 1024;
    // Uncompressed over compressed size of an entry; 0 for no bound. Small
    // entries (below 1 MiB) are never held to it.
    double maxCompressionRatio = 0;
    // -1 for no bound.
    qsizetype maxSharedStrings = -1;
    qsizetype maxCellText = -1;
};

struct XlsxSheet {
    QString name;
    QString entry; // e.g. "xl/worksheets/sheet1.xml"
    // Keyed by (row, column), both 1-based.
    QMap<std::pair<int, int>, XlsxCell> cells;
    // Only rows and columns with a stored size.
    QMap<int, double> rowHeights;
    QMap<int, double> columnWidths;
    QString drawing; // the drawing entry, if any
    QList<XlsxPicture> pictures;

    const XlsxCell* cell(int row, int column) const;
    // "" where there is no cell.
    QString text(int row, int column) const;
    int lastRow() const;
};

// Reads .xlsx files written by anyone: sheet names, shared strings, cells with
// their type and boldness, row heights, column widths and pictures. Input is
// untrusted: documents with a DTD are refused, as is any entry that is (or
// claims to be) larger than the limits' maxEntryBytes (kMaxEntryBytes unless
// set); setLimits() adds bounds on inflation, shared strings and text length.
class XlsxReader {
public:
    static constexpr qint64 kMaxEntryBytes = qint64(100) * 1024 * 1024;

    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // Applies to the next open() or openData().
    void setLimits(const XlsxLimits& limits) { m_limits = limits; }
    const XlsxLimits& limits() const { return m_limits; }

    // False with error() set when the file is no readable workbook.
    bool open(const QString& path);
    bool openData(const QByteArray& bytes);
    QString error() const { return m_error; }
    XlsxFailure failure() const { return m_failure; }

    QStringList sheetNames() const;
    // Parses the sheet; none with error() set on failure.
    std::optional<XlsxSheet> sheet(int index);
    std::optional<XlsxSheet> sheet(const QString& name);
    // Streams the sheet's rows to `visit` one <row> at a time, without keeping
    // them; `visit` returns false to stop. False with error() set on failure.
    bool readRows(int index, const std::function<bool(const XlsxRow&)>& visit);

    QStringList entryNames() const;
    QStringList mediaEntries() const;
    QStringList drawingEntries() const;
    // The bytes of an entry (name matched without case), capped as above.
    std::optional<QByteArray> entry(const QString& name);

private:
    struct SheetRef {
        QString name;
        QString entry;
    };
    struct Closer {
        void operator()(zip* archive) const;
    };

    bool load();
    bool fail(const std::exception& error);
    QByteArray read(const QString& name, bool required);
    // The entry as a stream that enforces the limits as it inflates.
    std::unique_ptr<QIODevice> stream(const QString& name, bool required);
    XlsxSheet parseSheet(const SheetRef& ref);
    // Walks the sheet; `sheet` (optional) gets its sizes and drawing.
    void walkSheet(const SheetRef& ref, XlsxSheet* sheet, const std::function<bool(const XlsxRow&)>& visit);
    QList<XlsxPicture> parseDrawing(const QString& drawing);
    QMap<QString, QString> relationships(const QString& part);

    QByteArray m_data; // the archive's bytes when opened from memory
    std::unique_ptr<zip, Closer> m_archive;
    QString m_error;
    XlsxFailure m_failure = XlsxFailure::none;
    XlsxLimits m_limits;
    QList<SheetRef> m_sheets;
    QStringList m_sharedStrings;
    QList<bool> m_boldStyles; // per cell format
};
