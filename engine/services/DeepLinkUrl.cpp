/*
 * Pulls one percent-encoded parameter out of a link, refusing doubtful input by returning the
 * default result. The cheap checks on length and scheme come first, then the query is split at
 * each '&', and only the single matching value is decoded. The result is filled in only after the
 * decoded value has passed its own checks.
 */
#include "engine/services/DeepLinkUrl.h"

#include <optional>

#include "engine/services/UrlCoding.h"

namespace engine {

const char* DeepLinkStatusName(DeepLinkStatus status) {
    switch (status) {
        case DeepLinkStatus::Found: return "FOUND";
        case DeepLinkStatus::NotFound: return "NOT_FOUND";
        case DeepLinkStatus::Error: return "ERROR";
    }
    return "ERROR";
}

namespace {

bool SchemeMatches(std::string_view url) {
    // The length test keeps the index of the colon and the loop below within the text. Letters are
    // folded to lower case, so CURLSHOT: matches too.
    if (url.size() <= kGameScheme.size() || url[kGameScheme.size()] != ':') return false;
    for (std::size_t i = 0; i < kGameScheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kGameScheme[i]) return false;
    }
    return true;
}

}  // namespace

DeepLinkResult ParseDeepLinkUrl(std::string_view url) {
    DeepLinkResult notFound;
    if (url.size() > kMaxDeepLinkBytes || !SchemeMatches(url)) return notFound;
    // The fragment is no part of the query, whatever it holds.
    url = url.substr(0, url.find('#'));
    const std::size_t question = url.find('?');
    if (question == std::string_view::npos) return notFound;
    std::string_view query = url.substr(question + 1);

    // Stays unset until the parameter is seen, which keeps a missing parameter apart from one with
    // an empty value.
    std::optional<std::string_view> raw;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) != kDeepLinkParameter) continue;
        // Twice is ambiguous: which one the platform meant cannot be told.
        if (raw) return notFound;
        // Only the first '=' separates name from value: deep_link_value=a=b gives a=b.
        raw = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    }
    if (!raw) return notFound;
    std::optional<std::string> value = PercentDecode(*raw);
    // These checks need the decoded text: %41 counts as one byte towards the cap, and %00 becomes
    // a NUL only after decoding.
    if (!value || value->size() > kMaxDeepLinkValueBytes || value->find('\0') != std::string::npos) return notFound;

    DeepLinkResult found;
    found.status = DeepLinkStatus::Found;
    found.hasValue = true;
    found.deepLinkValue = std::move(*value);
    return found;
}

}  // namespace engine
