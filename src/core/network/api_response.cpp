/*
 * Builds response envelopes, either from the server's JSON object or from a failure found by the
 * client, and offers tolerant readers over them. The readers check the shape of the data first, so
 * an envelope without data gives an empty result.
 */
#include "network/api_response.h"

#include "sync/db_data_model.h"

using nlohmann::ordered_json;

ApiResponse ApiResponse::fromObject(const ordered_json& object)
{
    ApiResponse response;
    response.errorCode = jsonMemberText(object, "error_code");
    response.errorMsg = jsonMemberText(object, "error_msg");
    if (const auto found = object.find("data"); found != object.end())
        response.data = *found;
    response.raw = object;
    return response;
}

ApiResponse ApiResponse::networkError(const QString& message)
{
    ApiResponse response;
    response.errorCode = kClientFailure;
    response.errorMsg = message;
    return response;
}

bool ApiResponse::isTokenExpired() const
{
    // Either sign is enough: the code, or this exact message under another code.
    return errorCode == kTokenExpired || errorMsg == QLatin1String("access token expire!");
}

std::optional<ordered_json> ApiResponse::firstData() const
{
    // Only the first element is examined: [] and [1, {}] both give nullopt.
    if (data.is_array() && !data.empty() && data.front().is_object())
        return data.front();
    if (data.is_object())
        return data;
    return std::nullopt;
}

QStringList ApiResponse::stringList() const
{
    QStringList list;
    if (!data.is_array())
        return list;
    for (const auto& element : data) {
        const QString text = jsonValueText(element).trimmed();
        // Dropped elements shift the later ones, so positions here need not match those in the
        // data.
        if (!text.isEmpty())
            list.append(text);
    }
    return list;
}

QString ApiResponse::rawText(const char* key) const
{
    return jsonMemberText(raw, key);
}
