#pragma once
// Seals the protected store's entries under one per-installation key. An entry's row is found
// by a keyed hash of its name (so the names are not readable in the file) and its contents
// are authenticated encryption bound to that row: a hand edit, a row copied under another
// name or from another installation fails to open.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<unsigned char>;

class Sealer {
public:
    static constexpr std::size_t kKeySize = 32;
    using Key = std::array<unsigned char, kKeySize>;

    explicit Sealer(const Key& master);
    ~Sealer();
    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;

    // The row id of an entry name.
    Bytes Lookup(std::string_view name) const;
    Bytes Seal(const Bytes& lookup, const Bytes& plain) const;
    std::optional<Bytes> Open(const Bytes& lookup, const Bytes& box) const;

    // The installation's key: the CURLSHOT_PREFS_KEY environment variable (64 hex digits), else
    // the key file in the folder, created owner-only on first use. When neither can be had the
    // key lives for this process only (logged): the protected values then last one session.
    static std::unique_ptr<Sealer> ForFolder(const std::filesystem::path& folder);
    static constexpr const char* kKeyFileName = "protected.key";
    static constexpr const char* kKeyVariable = "CURLSHOT_PREFS_KEY";

    static std::optional<Key> ParseHexKey(std::string_view text);

private:
    Key lookupKey_{};
    Key boxKey_{};
};

}  // namespace engine
