#pragma once
// The tournament platform's records: the validation request's body and its parameters, and
// how they are written as JSON (members in declaration order, numbers in their shortest form:
// a duration of 62.12 goes out as 62.12, not as the float's 62.119998931884766).
#include <cstdint>
#include <string>
#include <vector>

namespace game::DUV {

enum class HTTP_METHOD : int { POST = 0, GET = 1 };
const char* MethodName(HTTP_METHOD method);

struct Parameter {
    float score = 0.0f;
    float seconds = 0.0f;

    Parameter() = default;
    Parameter(float _score, float _seconds) {
        setScore(_score);
        setSeconds(_seconds);
    }
    void setScore(float _score) { score = _score; }
    void setSeconds(float _seconds) { seconds = _seconds; }
};

struct Validation {
    std::string companyPrivateKey;
    std::string gamePrivateKey;
    std::string participationId;
    std::string validationKey;
    std::string tournamentId;
    float score = 0.0f;
    float duration = 0.0f;
    std::vector<Parameter> parameters;
};

// One line of JSON, no spaces.
std::string ToJson(const Validation& validation);
// The float as the shortest decimal that reads back as the same float ("62.12", "250").
std::string ShortestText(float value);

}  // namespace game::DUV
