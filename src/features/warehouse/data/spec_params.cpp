#include "features/warehouse/data/spec_params.h"

#include "database/bgfmdb_codec.h"
#include "utils/number_text.h"

using nlohmann::ordered_json;

namespace SpecParams {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

QString memberText(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string&>());
    return QString::fromStdString(BgfmdbCodec::encodeCompact(*it));
}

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
        if (wrapped == element.end() || wrapped->is_null()) {
            specs.append(readSpec(element));
        } else if (wrapped->is_string()) {
            ordered_json inner;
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
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString encode(const QList<SpecItem>& specs)
{
    ordered_json outer = ordered_json::array();
    const std::string tag(BgfmdbCodec::kChooseParamsTag);
    for (const SpecItem& spec : specs) {
        const ordered_json inner{
            {"salePrice", spec.salePrice.toStdString()},
            {"colorParams", spec.color.toStdString()},
            {"sizeParams", spec.size.toStdString()},
            {"count", NumberText::plainNumber(spec.count).toStdString()},
            {"purchasePrice", spec.purchasePrice.toStdString()},
            {"goodsQRCode", spec.goodsQRCode.toStdString()},
            {"minGoodsCount", spec.minGoodsCount.toStdString()},
            {"maxGoodsCount", spec.maxGoodsCount.toStdString()},
        };
        outer.push_back(ordered_json{{tag, BgfmdbCodec::encodeCompact(inner)}});
    }
    return QString::fromStdString(BgfmdbCodec::encodeCompact(outer));
}

bool hasSpecs(std::string_view text)
{
    text = trimmed(text);
    if (text.size() < 2 || text.front() != '[' || text == "[]")
        return false;
    // Only whether the text is a non-empty JSON array: validate without building it.
    const auto first = text.find_first_not_of(" \t\r\n", 1);
    return first != std::string_view::npos && text[first] != ']' && ordered_json::accept(text);
}

} // namespace SpecParams
