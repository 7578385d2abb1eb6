// The model-array and JSON text codec: never throws, and what it encodes reads back the same.
#include "database/bgfmdb_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Takes the input through two separate round trips, one for model arrays and one for JSON values,
// and aborts on a difference so that the fuzzer sees a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto records = BgfmdbCodec::decodeModelArray(text);
    if (!records.empty() && BgfmdbCodec::decodeModelArray(BgfmdbCodec::encodeModelArray(records)) != records)
        std::abort();

    // ordered_json compares members in sequence, so a changed key order fails too.
    nlohmann::ordered_json value;
    if (BgfmdbCodec::parse(text, value)) {
        nlohmann::ordered_json again;
        if (!BgfmdbCodec::parse(BgfmdbCodec::encodeCompact(value), again) || again != value)
            std::abort();
        if (!BgfmdbCodec::parse(BgfmdbCodec::encodeIndented(value), again) || again != value)
            std::abort();
    }
    return 0;
}
