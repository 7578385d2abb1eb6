/*
 * Converts a list of specifications between its stored JSON text and SpecItem values, and tells
 * cheaply whether a text holds a non-empty list. In the written form each specification is itself
 * encoded as JSON text and stored as a string under kChooseParamsTag, so reading takes two parses
 * and writing two encodings. parse() also accepts a specification stored as a plain object, with
 * or without the tag, while encode() writes only the string form. hasSpecs() runs JsonChecker over
 * the outer text and does not look inside the elements, so it can answer true for a text such as
 * [1] from which parse() reads nothing.
 */
#include "features/warehouse/data/spec_params.h"

#include "database/bgfmdb_codec.h"
#include "database/db_helpers.h"
#include "utils/number_text.h"

#include <algorithm>
#include <array>

using nlohmann::ordered_json;

namespace SpecParams {

namespace {

// The result is a view into the caller's buffer, not a copy. For "  [] " first is 2 and last is 3,
// so the length is 3 - 2 + 1 = 2.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// A missing or null member gives an empty text. Values other than strings come back as their JSON
// text, so a price stored as 5 and one stored as "5" read the same.
QString memberText(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return Db::fromJsonUtf8(it->get_ref<const std::string&>());
    return Db::fromJsonUtf8(BgfmdbCodec::encodeCompact(*it));
}

// The count may be stored as a number or as text; encode() writes text, so the string branch
// serves its output. Missing, null and other kinds of value count as 0.
double memberNumber(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string())
        return NumberText::parseStoredDouble(it->get_ref<const std::string&>().c_str());
    return 0;
}

// Only the count becomes a number. Prices and limits stay text, which keeps an absent value
// distinct from "0".
SpecItem readSpec(const ordered_json& object)
{
    SpecItem spec;
    spec.color = memberText(object, "colorParams");
    spec.size = memberText(object, "sizeParams");
    spec.count = memberNumber(object, "count");
    spec.purchasePrice = memberText(object, "purchasePrice");
    spec.salePrice = memberText(object, "salePrice");
    spec.goodsQRCode = memberText(object, "goodsQRCode");
    spec.minGoodsCount = memberText(object, "minGoodsCount");
    spec.maxGoodsCount = memberText(object, "maxGoodsCount");
    return spec;
}

} // namespace

// Text that is blank, does not parse or is not an array gives an empty list. Elements that are not
// objects are passed over: [5,{"count":"2"}] gives one specification with count 2.
QList<SpecItem> parse(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return {};
    ordered_json outer;
    if (!BgfmdbCodec::parse(text, outer) || !outer.is_array())
        return {};
    const std::string tag(BgfmdbCodec::kChooseParamsTag);
    QList<SpecItem> specs;
    for (const ordered_json& element : outer) {
        if (!element.is_object())
            continue;
        const auto wrapped = element.find(tag);
        // Without a usable tag the element itself is taken as the specification.
        if (wrapped == element.end() || wrapped->is_null()) {
            specs.append(readSpec(element));
        } else if (wrapped->is_string()) {
            ordered_json inner;
            // One inner text that does not parse empties the whole result, including
            // specifications already read; an inner value that parses but is no object is merely
            // skipped.
            if (!BgfmdbCodec::parse(wrapped->get_ref<const std::string&>(), inner))
                return {};
            if (inner.is_object())
                specs.append(readSpec(inner));
        } else if (wrapped->is_object()) {
            specs.append(readSpec(*wrapped));
        }
    }
    return specs;
}

QList<SpecItem> parse(const QString& text)
{
    // The bytes need a named variable: the view passed on points into them and must stay valid
    // during the call.
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString encode(const QList<SpecItem>& specs)
{
    ordered_json outer = ordered_json::array();
    const std::string tag(BgfmdbCodec::kChooseParamsTag);
    for (const SpecItem& spec : specs) {
        // Each pair starts with a string, which makes the JSON library build an object instead of
        // an array; ordered_json keeps the members in the order written here.
        const ordered_json inner{
            {"salePrice", Db::jsonUtf8(spec.salePrice)},
            {"colorParams", Db::jsonUtf8(spec.color)},
            {"sizeParams", Db::jsonUtf8(spec.size)},
            {"count", NumberText::plainNumber(spec.count).toStdString()},
            {"purchasePrice", Db::jsonUtf8(spec.purchasePrice)},
            {"goodsQRCode", Db::jsonUtf8(spec.goodsQRCode)},
            {"minGoodsCount", Db::jsonUtf8(spec.minGoodsCount)},
            {"maxGoodsCount", Db::jsonUtf8(spec.maxGoodsCount)},
        };
        outer.push_back(ordered_json{{tag, BgfmdbCodec::encodeCompact(inner)}});
    }
    return QString::fromStdString(BgfmdbCodec::encodeCompact(outer));
}

namespace {

// A JSON syntax check that builds nothing: the inventory asks it of every
// specification goods, and a full parse costs more than the row itself.
class JsonChecker {
public:
    // Keeps only a view, so the text must outlive the checker.
    explicit JsonChecker(std::string_view text) : m_text(text) {}

    // The whole text must be one value: in "[1] x" the position stops at x, short of the end, and
    // the answer is false.
    bool document()
    {
        space();
        if (!value(0))
            return false;
        space();
        return m_pos == m_text.size();
    }

private:
    // value() calls itself for nested values, so this bounds the stack use. The outermost value
    // has depth 0.
    static constexpr int kMaxDepth = 512;

    void space()
    {
        while (m_pos < m_text.size()
               && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool eat(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // What follows the word is not tested here: "truex" passes, and the caller then fails on the
    // x.
    bool word(std::string_view w)
    {
        if (m_text.substr(m_pos, w.size()) != w)
            return false;
        m_pos += w.size();
        return true;
    }
    static bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    // Starts at the opening quote and, on success, leaves the position just past the closing one.
    // Bytes from 0x80 up count as plain, so UTF-8 text passes without being decoded.
    bool string()
    {
        if (!eat('"'))
            return false;
        // Stored specification texts are JSON inside JSON strings, so nearly
        // all bytes are string content: skip plain runs through a table.
        static constexpr auto kPlain = [] {
            std::array<bool, 256> plain{};
            for (int c = 0x20; c < 256; ++c)
                plain[std::size_t(c)] = c != '"' && c != '\\';
            return plain;
        }();
        const char* const begin = m_text.data();
        const char* const end = begin + m_text.size();
        const char* p = begin + m_pos;
        for (;;) {
            // The cast matters where char is signed: a UTF-8 byte would otherwise become a
            // negative index.
            while (p < end && kPlain[static_cast<unsigned char>(*p)])
                ++p;
            if (p == end || *p != '\\') // the closing quote, a control character or the end
                break;
            if (++p == end)
                break;
            const char escaped = *p++;
            if (escaped == 'u') {
                for (int i = 0; i < 4; ++i) {
                    if (p == end || !hex(*p++)) {
                        m_pos = std::size_t(p - begin);
                        return false;
                    }
                }
            } else if (escaped != '"' && escaped != '\\' && escaped != '/' && escaped != 'b' && escaped != 'f'
                       && escaped != 'n' && escaped != 'r' && escaped != 't') {
                m_pos = std::size_t(p - begin);
                return false;
            }
        }
        const bool closed = p < end && *p == '"';
        m_pos = std::size_t(p - begin) + (closed ? 1 : 0);
        return closed;
    }
    bool digits()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        return m_pos > start;
    }
    // "-0.5e+3" passes through every part. For "01" it stops after the 0 and answers true; the
    // caller then finds the 1 where a comma, a bracket or the end must be.
    bool number()
    {
        eat('-');
        if (eat('0')) {
            // no leading zeros
        } else if (!digits()) {
            return false;
        }
        if (eat('.') && !digits())
            return false;
        if (eat('e') || eat('E')) {
            if (!eat('+'))
                eat('-');
            if (!digits())
                return false;
        }
        return true;
    }
    bool value(int depth)
    {
        if (depth > kMaxDepth || m_pos >= m_text.size())
            return false;
        switch (m_text[m_pos]) {
        case '"':
            return string();
        case '{':
            ++m_pos;
            space();
            if (eat('}'))
                return true;
            for (;;) {
                space();
                if (!string())
                    return false;
                space();
                if (!eat(':'))
                    return false;
                space();
                if (!value(depth + 1))
                    return false;
                space();
                if (eat('}'))
                    return true;
                if (!eat(','))
                    return false;
            }
        case '[':
            ++m_pos;
            space();
            if (eat(']'))
                return true;
            // After a comma a value must follow: in "[1,]" the bracket reaches number(), which
            // finds no digit and fails.
            for (;;) {
                space();
                if (!value(depth + 1))
                    return false;
                space();
                if (eat(']'))
                    return true;
                if (!eat(','))
                    return false;
            }
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

// The cheap tests come first, so blank and empty lists such as "[ ]" never reach the syntax check.
bool hasSpecs(std::string_view text)
{
    text = trimmed(text);
    if (text.size() < 2 || text.front() != '[' || text == "[]")
        return false;
    const auto first = text.find_first_not_of(" \t\r\n", 1);
    return first != std::string_view::npos && text[first] != ']' && JsonChecker(text).document();
}

// Order and length count. Numbers written differently in a text field, such as "1" and "1.0", make
// the lists differ.
bool sameList(const QList<SpecItem>& a, const QList<SpecItem>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const SpecItem& x, const SpecItem& y) {
        return x.color == y.color && x.size == y.size && x.count == y.count && x.purchasePrice == y.purchasePrice
            && x.salePrice == y.salePrice && x.goodsQRCode == y.goodsQRCode && x.minGoodsCount == y.minGoodsCount
            && x.maxGoodsCount == y.maxGoodsCount;
    });
}

} // namespace SpecParams
