#pragma once

#include <stdexcept>
#include <string>

// Answer codes of the action envelope.
namespace ErrorCode {
inline constexpr int Ok = 0;
inline constexpr int TokenExpired = -2;
inline constexpr int BadInput = 1;     // missing or invalid parameter
inline constexpr int Mismatch = 2;     // not found, wrong credentials or code
inline constexpr int Refused = 3;      // not allowed for this caller
inline constexpr int RateLimited = 4;  // too many attempts
inline constexpr int ServerError = 5;  // our fault
inline constexpr int StaleBase = 6;    // an upload based on a copy that is no longer current
} // namespace ErrorCode

// Thrown by an action to end with a refusal envelope; the message is shown to the user.
class ApiError : public std::runtime_error {
public:
    ApiError(int code, std::string message)
        : std::runtime_error(message), m_code(code), m_message(std::move(message)) {}

    int code() const { return m_code; }
    const std::string& message() const { return m_message; }

    static ApiError tokenExpired() { return {ErrorCode::TokenExpired, "access token expire!"}; }
    static ApiError missing(const std::string& name) { return {ErrorCode::BadInput, "缺少参数: " + name}; }
    static ApiError invalid(const std::string& name) { return {ErrorCode::BadInput, "参数无效: " + name}; }
    static ApiError otherShop() { return {ErrorCode::Refused, "无权访问该店铺数据"}; }
    static ApiError internal() { return {ErrorCode::ServerError, "服务器内部错误"}; }

private:
    int m_code;
    std::string m_message;
};
