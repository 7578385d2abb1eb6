/*
 * Reads xlsx workbooks out of a zip archive as XML, held to limits on entry size, inflation,
 * string count and text length. Opening ends in load, which follows the package relationships to
 * the workbook and gathers the sheet list, shared strings and bold styles that walkSheet needs to
 * resolve cells. A sheet is either collected whole or handed row by row to a visitor, both through
 * walkSheet. Inner code throws ReadError, and the outer methods turn it through fail into m_error
 * and m_failure. The archive has to stay open while entries are read.
 */
#include "export/xlsx_reader.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <stdexcept>

namespace {

// Attributes such as r:id are looked up by this namespace, so a file may bind it to another
// prefix.
const QString kRelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Carries the failure kind beside the text, so that fail can get it back with a cast; malformed
// stands where the thrower names no kind.
struct ReadError : std::runtime_error {
    explicit ReadError(const std::string& what, XlsxFailure failure = XlsxFailure::malformed)
        : std::runtime_error(what), failure(failure)
    {
    }
    XlsxFailure failure;
};

// An entry inflated as it is read, held to the limits on the bytes that
// really come out (the declared sizes may lie).
class EntryStream : public QIODevice {
public:
    // Takes over the open entry and closes it in the destructor. The archive it came from has to
    // stay open while the stream is read.
    EntryStream(zip_file_t* file, QString name, qint64 compressedSize, const XlsxLimits& limits)
        : m_file(file), m_name(std::move(name)), m_compressed(compressedSize), m_limits(limits)
    {
        open(QIODevice::ReadOnly);
    }
    ~EntryStream() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    // A sequential device counts as at its end when nothing is buffered; this
    // one is only at its end once the inflater has given everything.
    bool atEnd() const override { return m_finished && QIODevice::atEnd(); }
    // Why the stream stopped early, if it did.
    const std::optional<ReadError>& failure() const { return m_failure; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        // A failure sticks: once the stream has stopped, no later read gets more bytes out of it.
        if (m_failure)
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(size));
        // 0 is the regular end and a negative count an error; both count as finished, otherwise
        // atEnd() would stay false.
        if (got <= 0)
            m_finished = true;
        if (got < 0) {
            m_failure = ReadError("damaged entry " + m_name.toStdString());
            return -1;
        }
        m_produced += got;
        // Counted after each chunk, so the inflater overshoots the limit by no more than one
        // chunk, and that chunk is not handed on.
        if (m_produced > m_limits.maxEntryBytes) {
            m_failure = ReadError("entry too large: " + m_name.toStdString(), XlsxFailure::entryTooLarge);
            m_finished = true;
            return -1;
        }
        // With a ratio limit of 100, an entry of 20,000 packed bytes may give 2,000,000. One of
        // 5,000 would be held to 500,000, but the floor lets it reach 1,048,576. An unknown packed
        // size of 0 counts as 1, so the product does not become zero.
        if (m_limits.maxCompressionRatio > 0 && m_produced > kRatioFloor
            && double(m_produced) > m_limits.maxCompressionRatio * double(qMax<qint64>(m_compressed, 1))) {
            m_failure = ReadError("entry inflates too far: " + m_name.toStdString(), XlsxFailure::compressionRatio);
            m_finished = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

public:
    // Short, repetitive XML can pack extremely well without being large, so the ratio is ignored
    // up to 1 MiB. XlsxReader::stream uses the same floor for declared sizes.
    static constexpr qint64 kRatioFloor = qint64(1) << 20;

private:
    zip_file_t* m_file;
    QString m_name;
    // 0 when the archive does not state it.
    qint64 m_compressed;
    qint64 m_produced = 0;
    bool m_finished = false;
    XlsxLimits m_limits;
    // Set at most once; next() throws it in place of the vaguer XML error it causes.
    std::optional<ReadError> m_failure;
};

// Steps to the next token; a DTD (and with it any entity declaration) ends the read.
QXmlStreamReader::TokenType next(QXmlStreamReader& xml)
{
    const auto token = xml.readNext();
    // Tested before the error state, so a document type is reported as such.
    if (token == QXmlStreamReader::DTD)
        throw ReadError("document type declarations are not accepted", XlsxFailure::documentType);
    // A reader over a byte array has no device, so the cast gives null and the parser's own
    // message is used.
    if (xml.hasError()) {
        // A stream that stopped on a limit ends the document early: say why.
        if (const auto* stream = dynamic_cast<const EntryStream*>(xml.device()); stream && stream->failure())
            throw *stream->failure();
        throw ReadError(xml.errorString().toStdString());
    }
    return token;
}

// The text of the current element and its descendants, with the same DTD
// rule; longer than `maxLength` (when not negative) ends the read.
QString elementText(QXmlStreamReader& xml, qsizetype maxLength = -1)
{
    QString text;
    // The element's start tag has already been read, hence 1. For <a>x<b>y</b></a> the depth goes
    // 1, 2, 1, 0 and the text is "xy".
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (next(xml)) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += xml.text();
            // Tested after each piece, so an overlong text is given up while it is still being
            // gathered.
            if (maxLength >= 0 && text.size() > maxLength)
                throw ReadError("text longer than " + std::to_string(maxLength) + " characters",
                                XlsxFailure::textTooLong);
            break;
        default: break;
        }
    }
    return text;
}

void skipElement(QXmlStreamReader& xml)
{
    // Call it while standing on the start tag. It stops on the matching end tag, which the caller
    // then must not count in its own depth; the same holds for elementText.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = next(xml);
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

// "AB12" → (12, 28); none for anything else.
std::optional<std::pair<int, int>> cellPosition(QStringView reference)
{
    qsizetype i = 0;
    qint64 column = 0;
    // Only ASCII letters count, as the arithmetic below relies on the distance from 'A'; lower
    // case is accepted.
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        // Base 26 with digits 1 to 26: for "AB", A gives 1, then 1 * 26 + 2 = 28.
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        // 16384 is column XFD, the last one in the format. Testing inside the loop also keeps a
        // long run of letters from overflowing.
        if (column > 16384)
            return std::nullopt;
        ++i;
    }
    bool ok = false;
    // The whole rest must be a number: "A1B" and "A" fail here, and "12" fails below for want of a
    // column.
    const int row = reference.mid(i).toInt(&ok);
    if (column == 0 || !ok || row < 1)
        return std::nullopt;
    return std::pair {row, int(column)};
}

// A relationship target as an entry name: relative to the part's folder unless it starts with "/".
QString resolveTarget(const QString& part, const QString& target)
{
    QStringList segments;
    if (!target.startsWith(QLatin1Char('/'))) {
        // From "xl/drawings/drawing1.xml" the target "../media/image1.png" becomes
        // "xl/media/image1.png". An empty part splits into one empty segment, which is removed, so
        // the target counts from the package root.
        segments = part.split(QLatin1Char('/'));
        segments.removeLast();
    }
    for (const QString& segment : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." above the root is ignored, since removing from an empty list is not allowed.
        if (segment == QLatin1String(".."))
            segments.isEmpty() ? void() : segments.removeLast();
        else if (segment != QLatin1String("."))
            segments.append(segment);
    }
    return segments.join(QLatin1Char('/'));
}

QString relsOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, so
    // the folder part is empty and the name starts with "_rels/".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

bool isTrue(QStringView value)
{
    // A missing value means true: <b/> is bold, <b val="0"/> is not.
    return value.isEmpty() || value == QLatin1String("1") || value == QLatin1String("true");
}

} // namespace

const XlsxCell* XlsxRow::cell(int column) const
{
    // A row is searched from the front, so the first of two cells in one column wins. The pointer
    // leads into this row and ends with it; walkSheet clears its row after each visit.
    for (const Entry& entry : cells) {
        if (entry.column == column)
            return &entry.cell;
    }
    return nullptr;
}

const XlsxCell* XlsxSheet::cell(int row, int column) const
{
    // Keys are row and column, both counted from 1. The pointer leads into the map and must not
    // outlive the sheet or a change to its cells.
    const auto found = cells.constFind({row, column});
    return found == cells.constEnd() ? nullptr : &*found;
}

QString XlsxSheet::text(int row, int column) const
{
    const XlsxCell* found = cell(row, column);
    // A missing cell and a cell with empty text read the same here; use cell() to tell them apart.
    return found ? found->text : QString();
}

int XlsxSheet::lastRow() const
{
    // Keys sort by row first, so the last one holds the highest row: of (2, 9) and (5, 1) it is
    // (5, 1), giving 5.
    return cells.isEmpty() ? 0 : cells.lastKey().first;
}

void XlsxReader::Closer::operator()(zip* archive) const
{
    // Closes the archive without writing anything back.
    zip_discard(archive);
}

XlsxReader::XlsxReader() = default;
XlsxReader::~XlsxReader() = default;

bool XlsxReader::open(const QString& path)
{
    // The archive goes before the bytes, because one opened by openData still reads from m_data.
    m_archive.reset();
    m_data.clear();
    int error = 0;
    m_archive.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!m_archive) {
        m_error = QStringLiteral("not a readable zip archive");
        m_failure = XlsxFailure::notAnArchive;
        return false;
    }
    return load();
}

bool XlsxReader::openData(const QByteArray& bytes)
{
    m_archive.reset();
    // Kept as a member because the zip source does not copy the buffer: m_data has to stay
    // unchanged as long as the archive is open.
    m_data = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (source) {
        m_archive.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        // An opened archive owns its source; after a failed open it is still ours to free.
        if (!m_archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_archive) {
        m_error = QStringLiteral("not a readable zip archive");
        m_failure = XlsxFailure::notAnArchive;
        return false;
    }
    return load();
}

std::unique_ptr<QIODevice> XlsxReader::stream(const QString& name, bool required)
{
    const QByteArray encoded = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Names match without regard to case. A missing optional entry is a null result, a missing
    // required one an error.
    if (zip_stat(m_archive.get(), encoded.constData(), ZIP_FL_NOCASE, &stat) != 0) {
        if (required)
            throw ReadError("missing entry " + encoded.toStdString(), XlsxFailure::missingPart);
        return nullptr;
    }
    // Refused on the declared size before anything is inflated; EntryStream applies the same
    // limits again while reading.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(m_limits.maxEntryBytes))
        throw ReadError("entry too large: " + encoded.toStdString(), XlsxFailure::entryTooLarge);
    // An unstated packed size becomes 0, which the ratio test counts as one byte, its strictest
    // reading.
    const qint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
    if (m_limits.maxCompressionRatio > 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(EntryStream::kRatioFloor)
        && double(stat.size) > m_limits.maxCompressionRatio * double(qMax<qint64>(compressed, 1)))
        throw ReadError("entry inflates too far: " + encoded.toStdString(), XlsxFailure::compressionRatio);
    // Opened by the index just found, so the entry read is the very one whose sizes were tested.
    zip_file_t* file = zip_fopen_index(m_archive.get(), stat.index, 0);
    if (!file)
        throw ReadError("unreadable entry " + encoded.toStdString());
    return std::make_unique<EntryStream>(file, name, compressed, m_limits);
}

QByteArray XlsxReader::read(const QString& name, bool required)
{
    const std::unique_ptr<QIODevice> entry = stream(name, required);
    // A missing optional entry gives the same empty bytes as an empty one, so callers that read
    // optional parts test for emptiness before parsing.
    if (!entry)
        return {};
    QByteArray bytes;
    char buffer[64 * 1024];
    qint64 got = 0;
    while ((got = entry->read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    // An error in the middle of a read may first come back as a short count; as the failure
    // sticks, the next read returns -1 and it is not lost. The cast holds because stream() makes
    // no other kind of device.
    if (got < 0) {
        if (const auto& failure = static_cast<EntryStream*>(entry.get())->failure())
            throw *failure;
        throw ReadError("damaged entry " + name.toStdString());
    }
    return bytes;
}

bool XlsxReader::fail(const std::exception& error)
{
    m_error = QString::fromUtf8(error.what());
    // Exceptions other than ReadError carry no kind and count as malformed. The result is false,
    // so a caller can return it directly.
    const auto* read = dynamic_cast<const ReadError*>(&error);
    m_failure = read ? read->failure : XlsxFailure::malformed;
    return false;
}

QMap<QString, QString> XlsxReader::relationships(const QString& part)
{
    QMap<QString, QString> targets;
    const QByteArray bytes = read(relsOf(part), false);
    // A missing part is empty, not a broken document.
    QXmlStreamReader xml(bytes);
    while (!bytes.isEmpty() && !xml.atEnd()) {
        if (next(xml) != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        const auto attributes = xml.attributes();
        // External targets, such as web links, name nothing inside the archive.
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        // Targets count from the folder of the part itself, not from the "_rels" folder the list
        // lies in.
        targets.insert(attributes.value(QLatin1String("Id")).toString(),
                       resolveTarget(part, attributes.value(QLatin1String("Target")).toString()));
    }
    return targets;
}

bool XlsxReader::load()
{
    // Everything from an earlier file is dropped first, so one reader can open several files in
    // turn.
    m_sheets.clear();
    m_sharedStrings.clear();
    m_boldStyles.clear();
    m_error.clear();
    m_failure = XlsxFailure::none;
    try {
        // The workbook part is named by the package's relationships.
        QString workbook = QStringLiteral("xl/workbook.xml");
        {
            const QByteArray bytes = read(QStringLiteral("_rels/.rels"), false);
            // A missing part is empty, not a broken document.
            QXmlStreamReader xml(bytes);
            while (!bytes.isEmpty() && !xml.atEnd()) {
                // Only the end of the type is compared, because the strict and transitional forms
                // of the standard differ in the part before it. The usual workbook name stays in
                // use when no relationship matches.
                if (next(xml) == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
                    && xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
                    workbook = resolveTarget(QString(), xml.attributes().value(QLatin1String("Target")).toString());
            }
        }
        const QMap<QString, QString> parts = relationships(workbook);
        {
            // The one part that must exist: without it opening fails with missingPart.
            QXmlStreamReader xml(read(workbook, true));
            while (!xml.atEnd()) {
                if (next(xml) != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
                    continue;
                const auto attributes = xml.attributes();
                const QString id = attributes.value(kRelationshipsNs, QLatin1String("id")).toString();
                // Document order is kept, and it is the index that sheet() and readRows() take. An
                // id without a relationship leaves the entry name empty, and opening still
                // succeeds.
                m_sheets.append({attributes.value(QLatin1String("name")).toString(), parts.value(id)});
            }
        }

        // The usual names beside the workbook serve until its relationships say otherwise.
        QString sharedStrings = resolveTarget(workbook, QStringLiteral("sharedStrings.xml"));
        QString styles = resolveTarget(workbook, QStringLiteral("styles.xml"));
        {
            // Read again because here the parts are found by type, while relationships() keeps
            // only ids and targets.
            const QByteArray bytes = read(relsOf(workbook), false);
            // A missing part is empty, not a broken document.
            QXmlStreamReader xml(bytes);
            while (!bytes.isEmpty() && !xml.atEnd()) {
                if (next(xml) != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                    continue;
                const auto attributes = xml.attributes();
                const QString target = resolveTarget(workbook, attributes.value(QLatin1String("Target")).toString());
                if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                    sharedStrings = target;
                else if (attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/styles")))
                    styles = target;
            }
        }

        // Parsed straight from the inflating stream rather than from a full copy, as this part can
        // be large. A workbook without shared strings is fine.
        if (const std::unique_ptr<QIODevice> strings = stream(sharedStrings, false)) {
            QXmlStreamReader xml(strings.get());
            while (!xml.atEnd()) {
                if (next(xml) != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
                    continue;
                // Tested before the new string is parsed: a limit of 1000 admits 1000 strings and
                // fails at the start of the next.
                if (m_limits.maxSharedStrings >= 0 && m_sharedStrings.size() >= m_limits.maxSharedStrings)
                    throw ReadError("more than " + std::to_string(m_limits.maxSharedStrings) + " shared strings",
                                    XlsxFailure::tooManyStrings);
                // Plain or rich text: the runs' texts joined; phonetic hints left out.
                QString text;
                // <t> and <rPh> are consumed with their end tags, so only other elements are
                // counted. Two runs <r><t>A</t></r><r><t>B</t></r> take the depth 1, 2, 1, 2, 1, 0
                // and give "AB".
                int depth = 1;
                while (depth > 0 && !xml.atEnd()) {
                    const auto token = next(xml);
                    if (token == QXmlStreamReader::EndElement) {
                        --depth;
                    } else if (token == QXmlStreamReader::StartElement) {
                        if (xml.name() == QLatin1String("t")) {
                            text += elementText(xml, m_limits.maxCellText);
                            // elementText bounds one run; this bounds their sum, as many short
                            // runs could pass one by one.
                            if (m_limits.maxCellText >= 0 && text.size() > m_limits.maxCellText)
                                throw ReadError("text longer than " + std::to_string(m_limits.maxCellText)
                                                    + " characters",
                                                XlsxFailure::textTooLong);
                        } else if (xml.name() == QLatin1String("rPh"))
                            skipElement(xml);
                        else
                            ++depth;
                    }
                }
                // An empty string is appended too, since cells refer to strings by position and a
                // gap would shift all later ones.
                m_sharedStrings.append(text);
            }
        }

        {
            QList<bool> boldFonts;
            const QByteArray bytes = read(styles, false);
            // A missing part is empty, not a broken document.
            QXmlStreamReader xml(bytes);
            // Elements count only inside these two sections: a <font> or <xf> elsewhere in the
            // styles, as in <dxfs> or <cellStyleXfs>, would shift the indexes.
            QString sectionName;
            while (!bytes.isEmpty() && !xml.atEnd()) {
                const auto token = next(xml);
                if (token == QXmlStreamReader::EndElement) {
                    if (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs"))
                        sectionName.clear();
                    continue;
                }
                if (token != QXmlStreamReader::StartElement)
                    continue;
                const QStringView name = xml.name();
                if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs")) {
                    sectionName = name.toString();
                } else if (sectionName == QLatin1String("fonts") && name == QLatin1String("font")) {
                    // One entry per font, so that the position is the fontId; a <b> inside then
                    // sets the last entry.
                    boldFonts.append(false);
                } else if (sectionName == QLatin1String("fonts") && name == QLatin1String("b") && !boldFonts.isEmpty()) {
                    boldFonts.last() = isTrue(xml.attributes().value(QLatin1String("val")));
                } else if (sectionName == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                    const int font = xml.attributes().value(QLatin1String("fontId")).toInt();
                    // The position in this list is a cell's "s" value. With the fonts plain and
                    // bold, a third xf with fontId 1 makes entry 2 true, and cells with s="2" are
                    // bold. The fonts must already be read, as they are in the standard's order;
                    // an unknown font counts as not bold.
                    m_boldStyles.append(font >= 0 && font < boldFonts.size() && boldFonts.at(font));
                    skipElement(xml);
                }
            }
        }
    } catch (const std::exception& error) {
        // With the archive gone, later calls answer "no such sheet" instead of working on
        // half-loaded lists.
        m_archive.reset();
        return fail(error);
    }
    return true;
}

QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const SheetRef& sheet : m_sheets)
        names.append(sheet.name);
    return names;
}

std::optional<XlsxSheet> XlsxReader::sheet(int index)
{
    // Also catches the -1 that the overload by name passes for an unknown name.
    if (!m_archive || index < 0 || index >= m_sheets.size()) {
        m_error = QStringLiteral("no such sheet");
        m_failure = XlsxFailure::missingPart;
        return std::nullopt;
    }
    try {
        return parseSheet(m_sheets.at(index));
    } catch (const std::exception& error) {
        fail(error);
        return std::nullopt;
    }
}

bool XlsxReader::readRows(int index, const std::function<bool(const XlsxRow&)>& visit)
{
    if (!m_archive || index < 0 || index >= m_sheets.size()) {
        m_error = QStringLiteral("no such sheet");
        m_failure = XlsxFailure::missingPart;
        return false;
    }
    try {
        // Without a target, row heights, drawings and pictures are left out. The visitor may
        // already have seen rows when an error ends the walk, so false does not mean that nothing
        // was delivered; a visitor that stops early still gives true.
        walkSheet(m_sheets.at(index), nullptr, visit);
    } catch (const std::exception& error) {
        return fail(error);
    }
    return true;
}

std::optional<XlsxSheet> XlsxReader::sheet(const QString& name)
{
    // Of several sheets with the same name the first is taken.
    return sheet(int(sheetNames().indexOf(name)));
}

XlsxSheet XlsxReader::parseSheet(const SheetRef& ref)
{
    XlsxSheet sheet;
    sheet.name = ref.name;
    sheet.entry = ref.entry;
    walkSheet(ref, &sheet, [&sheet](const XlsxRow& row) {
        // Rows are merged into the map by each cell's own position; a repeated position keeps the
        // later cell.
        for (const XlsxRow::Entry& entry : row.cells)
            sheet.cells.insert({entry.row, entry.column}, entry.cell);
        return true;
    });
    return sheet;
}

void XlsxReader::walkSheet(const SheetRef& ref, XlsxSheet* target, const std::function<bool(const XlsxRow&)>& visit)
{
    XlsxSheet scratch;
    // Lets the code below store column widths without asking; with no target they go to scratch
    // and are dropped.
    XlsxSheet& sheet = target ? *target : scratch;
    QString drawingId;
    // Declared before the parser, which reads from it to the end of the walk.
    const std::unique_ptr<QIODevice> entry = stream(ref.entry, true);
    QXmlStreamReader xml(entry.get());
    const qsizetype maxText = m_limits.maxCellText;
    // The last position seen, from which rows and cells without a reference are counted on.
    int row = 0;
    int column = 0;
    XlsxRow current;
    // Hands the cells gathered so far on; false when the visitor stops.
    const auto flush = [&] {
        // Rows without cells are not reported to the visitor.
        if (current.cells.isEmpty())
            return true;
        const bool more = visit(current);
        current.cells.clear();
        return more;
    };
    while (!xml.atEnd()) {
        const auto token = next(xml);
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
            if (!flush())
                return;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        const auto attributes = xml.attributes();
        if (name == QLatin1String("col")) {
            const int first = attributes.value(QLatin1String("min")).toInt();
            // Capped at the last column, so a huge "max" cannot make the loop below run on. For
            // min 2 and max 4, columns 2, 3 and 4 get the width.
            const int last = qMin(attributes.value(QLatin1String("max")).toInt(), 16384);
            if (attributes.hasAttribute(QLatin1String("width"))) {
                const double width = attributes.value(QLatin1String("width")).toDouble();
                for (int c = qMax(first, 1); c <= last; ++c)
                    sheet.columnWidths.insert(c, width);
            }
        } else if (name == QLatin1String("row")) {
            bool ok = false;
            const int number = attributes.value(QLatin1String("r")).toInt(&ok);
            // Cells still waiting must go out under their old number before it changes.
            if (!flush())
                return;
            // A row without a usable number follows the previous one: after row 7 it is 8.
            row = ok ? number : row + 1;
            column = 0;
            current.number = row;
            // Kept only for a collected sheet, so a row-by-row read does not pile up an entry for
            // each row.
            if (target && attributes.hasAttribute(QLatin1String("ht")))
                sheet.rowHeights.insert(row, attributes.value(QLatin1String("ht")).toDouble());
        } else if (name == QLatin1String("c")) {
            const auto position = cellPosition(attributes.value(QLatin1String("r")));
            // A cell without a valid reference goes to the right of the one before: after C5 it is
            // D5.
            if (position) {
                row = position->first;
                column = position->second;
            } else {
                ++column;
            }
            XlsxCell cell;
            const QStringView type = attributes.value(QLatin1String("t"));
            cell.style = attributes.value(QLatin1String("s")).toInt();
            // A missing "s" reads as 0, the first style; an index outside the list is simply not
            // bold.
            cell.bold = cell.style >= 0 && cell.style < m_boldStyles.size() && m_boldStyles.at(cell.style);
            QString value;
            QString inlineText;
            bool hasValue = false;
            int depth = 1;
            while (depth > 0 && !xml.atEnd()) {
                const auto token = next(xml);
                if (token == QXmlStreamReader::EndElement) {
                    --depth;
                } else if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("v")) {
                        value = elementText(xml, maxText);
                        hasValue = true;
                    } else if (xml.name() == QLatin1String("t")) { // inside <is>
                        inlineText += elementText(xml, maxText);
                        if (maxText >= 0 && inlineText.size() > maxText)
                            throw ReadError("text longer than " + std::to_string(maxText) + " characters",
                                            XlsxFailure::textTooLong);
                    } else if (xml.name() == QLatin1String("f") || xml.name() == QLatin1String("rPh")) {
                        // The formula is passed over, so the cell shows the result stored with it
                        // in <v>; nothing is calculated here.
                        skipElement(xml);
                    } else {
                        ++depth;
                    }
                }
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                // The value is a position in the shared strings: 0 is the first. A bad one ends
                // the read of the whole sheet instead of showing a wrong text.
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= m_sharedStrings.size())
                    throw ReadError("shared string out of range");
                cell.type = XlsxCell::Type::String;
                cell.text = m_sharedStrings.at(index);
            } else if (type == QLatin1String("inlineStr")) {
                cell.type = XlsxCell::Type::InlineString;
                cell.text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
                // "d" is a date written out as text, and it is kept as written.
                cell.type = XlsxCell::Type::String;
                cell.text = value;
            } else if (type == QLatin1String("b")) {
                cell.type = XlsxCell::Type::Bool;
                cell.text = value;
                cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
            } else if (type == QLatin1String("e")) {
                cell.type = XlsxCell::Type::Error;
                cell.text = value;
            } else {
                // "n" or none. A styled cell without a value is a blank, not a zero.
                if (!hasValue)
                    continue;
                cell.type = XlsxCell::Type::Number;
                // The text keeps the digits as they stand in the file, beside the converted
                // number.
                cell.text = value;
                cell.number = value.toDouble();
            }
            // The number is still 0 when cells come before any numbered row, so it is taken from
            // the cell.
            if (current.cells.isEmpty() && current.number == 0)
                current.number = row;
            // Row and column come from the cell's own reference, which need not agree with the
            // number of the row around it.
            current.cells.append({row, column, std::move(cell)});
        } else if (name == QLatin1String("drawing")) {
            drawingId = attributes.value(kRelationshipsNs, QLatin1String("id")).toString();
        }
    }
    // Hands on cells left over without a closing row tag. The drawing matters only to a collected
    // sheet.
    if (!flush() || !target)
        return;
    if (!drawingId.isEmpty()) {
        // The sheet gives just an id; its relationships name the part. An unknown id gives an
        // empty name and no pictures.
        sheet.drawing = relationships(ref.entry).value(drawingId);
        if (!sheet.drawing.isEmpty())
            sheet.pictures = parseDrawing(sheet.drawing);
    }
}

QList<XlsxPicture> XlsxReader::parseDrawing(const QString& drawing)
{
    // Maps the ids used by <blip> to the entry names of the images.
    const QMap<QString, QString> media = relationships(drawing);
    QList<XlsxPicture> pictures;
    QXmlStreamReader xml(read(drawing, true));
    std::optional<XlsxPicture> current;
    QString corner; // "from" while inside the anchor's top-left corner
    while (!xml.atEnd()) {
        const auto token = next(xml);
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::EndElement) {
            // Closing the corner matters because <to> holds <col> and <row> as well, and those
            // must not overwrite the position.
            if (name == QLatin1String("from"))
                corner.clear();
            else if (current && (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor")
                                 || name == QLatin1String("absoluteAnchor"))) {
                // Anchors without an image, such as shapes or charts, are dropped.
                if (!current->media.isEmpty())
                    pictures.append(*current);
                current.reset();
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor")
            || name == QLatin1String("absoluteAnchor")) {
            current = XlsxPicture {};
        } else if (!current) {
            continue;
        } else if (name == QLatin1String("from")) {
            corner = QStringLiteral("from");
        } else if (corner == QLatin1String("from") && name == QLatin1String("col")) {
            // The file counts from 0 and cells here from 1: col 0 and row 4 become column 1 and
            // row 5.
            current->column = elementText(xml).trimmed().toInt() + 1;
        } else if (corner == QLatin1String("from") && name == QLatin1String("row")) {
            current->row = elementText(xml).trimmed().toInt() + 1;
        } else if (name == QLatin1String("ext") && xml.attributes().hasAttribute(QLatin1String("cx"))) {
            current->widthEmu = xml.attributes().value(QLatin1String("cx")).toLongLong();
            current->heightEmu = xml.attributes().value(QLatin1String("cy")).toLongLong();
        } else if (name == QLatin1String("blip")) {
            // An unknown id leaves the name empty, so the anchor is dropped at its end tag.
            current->media = media.value(xml.attributes().value(kRelationshipsNs, QLatin1String("embed")).toString());
        }
    }
    return pictures;
}

QStringList XlsxReader::entryNames() const
{
    QStringList names;
    if (!m_archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Entries without a readable name are skipped, so a position in this list need not be the
        // archive's index.
        if (const char* name = zip_get_name(m_archive.get(), zip_uint64_t(i), 0))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

QStringList XlsxReader::mediaEntries() const
{
    // Direct children only: "xl/media/image1.png" matches, "xl/media/a/b.png" does not.
    return entryNames().filter(QRegularExpression(QStringLiteral("^xl/media/[^/]+$")));
}

QStringList XlsxReader::drawingEntries() const
{
    // Leaves out the relationship lists, as "xl/drawings/_rels/drawing1.xml.rels" has a further
    // folder and another ending.
    return entryNames().filter(QRegularExpression(QStringLiteral("^xl/drawings/[^/]+\\.xml$")));
}

std::optional<QByteArray> XlsxReader::entry(const QString& name)
{
    if (!m_archive)
        return std::nullopt;
    try {
        // Read as required, so a missing entry gives no value, while an existing empty one gives
        // empty bytes.
        return read(name, true);
    } catch (const std::exception& error) {
        fail(error);
        return std::nullopt;
    }
}
