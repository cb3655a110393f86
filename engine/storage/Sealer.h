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

    // A session-only sealer holds a key made for this process, because the installation's
    // could not be had: nothing sealed under it may reach the file.
    explicit Sealer(const Key& master, bool sessionOnly = false);
    ~Sealer();
    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;

    // The row id of an entry name.
    Bytes Lookup(std::string_view name) const;
    Bytes Seal(const Bytes& lookup, const Bytes& plain) const;
    // The same into `out`, whose room is kept: a save seals every changed entry.
    void Lookup(std::string_view name, Bytes& out) const;
    void Seal(const Bytes& lookup, const Bytes& plain, Bytes& out) const;
    std::optional<Bytes> Open(const Bytes& lookup, const Bytes& box) const;

    // The installation's key: the CURLSHOT_PREFS_KEY environment variable (64 hex digits), else
    // the key file in the folder, created owner-only on first use. A key file whose contents are
    // not a key is moved aside and replaced; one that cannot be read (no permission, not a
    // regular file) is left as it is. When no key can be had the key lives for this process only
    // (logged, SessionOnly): the protected values then last one session.
    static std::unique_ptr<Sealer> ForFolder(const std::filesystem::path& folder);
    // A key made for this process only, for a store that must not touch its folder.
    static std::unique_ptr<Sealer> ForSession();
    static constexpr const char* kKeyFileName = "protected.key";
    static constexpr const char* kKeyVariable = "CURLSHOT_PREFS_KEY";

    static std::optional<Key> ParseHexKey(std::string_view text);

    bool SessionOnly() const { return sessionOnly_; }

private:
    bool sessionOnly_ = false;
    Key lookupKey_{};
    Key boxKey_{};
    mutable Bytes adScratch_;  // a seal's additional data (not secret), kept for the next seal
};

}  // namespace engine
