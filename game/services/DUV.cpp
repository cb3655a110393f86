#include "game/services/DUV.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace game::DUV {

const char* MethodName(HTTP_METHOD method) {
    return method == HTTP_METHOD::GET ? "GET" : "POST";
}

std::string ShortestText(float value) {
    if (!std::isfinite(value)) return "0";
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return "0";
    return std::string(buffer, end);
}

namespace {

// The JSON writer prints doubles in their shortest form; the double nearest the float's own
// shortest decimal prints as that decimal. A whole number goes as an integer.
nlohmann::ordered_json Number(float value) {
    if (!std::isfinite(value)) return 0;
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15f) return static_cast<std::int64_t>(value);
    return std::strtod(ShortestText(value).c_str(), nullptr);
}

}  // namespace

std::string ToJson(const Validation& v) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
    for (const Parameter& p : v.parameters) {
        nlohmann::ordered_json entry;
        entry["score"] = Number(p.score);
        entry["seconds"] = Number(p.seconds);
        parameters.push_back(std::move(entry));
    }
    nlohmann::ordered_json body;
    body["companyPrivateKey"] = v.companyPrivateKey;
    body["gamePrivateKey"] = v.gamePrivateKey;
    body["participationId"] = v.participationId;
    body["validationKey"] = v.validationKey;
    body["tournamentId"] = v.tournamentId;
    body["score"] = Number(v.score);
    body["duration"] = Number(v.duration);
    body["parameters"] = std::move(parameters);
    // Ids from a link may hold any bytes; a broken UTF-8 sequence is replaced, not thrown.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace game::DUV
