#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// One goods line (or any wrapped record): a JSON object whose member order is kept.
using ModelRecord = nlohmann::ordered_json;

// Text forms of the structured columns of the shared database layout: model
// arrays in BG_param and the JSON text inside them. The writer is our own
// rather than nlohmann's dump because these bytes are fixed by the layout and
// its choices (raw non-ASCII, "3.0" for integral doubles, lone surrogates as
// \u escapes) differ from dump's.
class BgfmdbCodec {
public:
    static constexpr std::string_view kCheckstandTag = "BGModel*Model4CheckstandGoodsInfo";
    static constexpr std::string_view kChooseParamsTag = "BGModel*Model4ChooseGoodsParams";
    static constexpr std::string_view kMarker = "$$$@";
    static constexpr std::string_view kClassName = "Model4CheckstandGoodsInfo";

    // The stored form: an indented array of {kCheckstandTag: "<record text>"}
    // followed directly by kMarker and the quoted class name.
    static std::string encodeModelArray(const std::vector<ModelRecord>& records);

    // Reads any model array, whatever tag or class name it carries. Never
    // throws: malformed input of any kind gives an empty list, never a partial one.
    static std::vector<ModelRecord> decodeModelArray(std::string_view text);

    // Parses one JSON text with the same reader as decodeModelArray; false on any error.
    static bool parse(std::string_view text, nlohmann::ordered_json& out);

    // JSON text, two spaces per level.
    static std::string encodeIndented(const nlohmann::ordered_json& value);
    // JSON text without any white space.
    static std::string encodeCompact(const nlohmann::ordered_json& value);
};
