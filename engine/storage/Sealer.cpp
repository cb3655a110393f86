/*
 * Obtains a 32-byte master key and uses it to turn entry names into row ids and entry contents
 * into encrypted boxes. The key comes from the environment, a key file or random bytes, and the
 * constructor derives two subkeys from it, one for names and one for boxes. A caller passes the id
 * from Lookup to Seal, and must pass the same id to Open, because it is authenticated with the
 * box. Open reports failure as an empty optional, while key file trouble is logged and ends in a
 * session key.
 */
#include "engine/storage/Sealer.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Exactly eight characters plus the terminator, as libsodium's key derivation requires. Changing
// them changes both subkeys, so existing rows would be neither found nor opened.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "CSprefs1";
constexpr unsigned char kBoxDomain[] = "curlshot protected prefs v1";

void InitSodium() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure. The static runs it once, and a failure throws on each later call too.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium failed to initialise");
}

std::string ToHex(const Sealer::Key& key) {
    // sodium_bin2hex also writes a terminating zero: 32 bytes need 65 characters, and pop_back
    // leaves 64.
    std::string hex(Sealer::kKeySize * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
    hex.pop_back();
    return hex;
}

enum class KeyRead { Ok, Damaged, OutOfReach };

// Reads the key file. Damaged only when its contents were read and are not a key; a file that
// cannot be opened or read, or is not a regular file, is out of reach (logged) and stays.
KeyRead ReadKeyFile(const fs::path& file, std::optional<Sealer::Key>& key) {
    // O_NONBLOCK: a FIFO in its place must not hang the start.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    FAIL_IF_V(fd < 0, KeyRead::OutOfReach, Error,
              "Cannot open the protected preferences key " + file.string() + ": " + std::strerror(errno));
    struct stat st {};
    KeyRead result = KeyRead::Ok;
    // Checked on the open descriptor, so the file tested is the very one read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Log::Error("The protected preferences key " + file.string() + " is not a regular file");
        result = KeyRead::OutOfReach;
    } else {
        // Any group or other permission bit counts: 0644 & 077 is 044, so the file becomes 0600.
        // If that fails the key is still read and used.
        if ((st.st_mode & 077) != 0) {
            Log::Warning("The protected preferences key " + file.string() + " was readable by others; made owner-only");
            if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
                Log::Error("Cannot restrict " + file.string() + ": " + std::strerror(errno));
        }
        char text[256];
        ssize_t n = ::read(fd, text, sizeof text);
        if (n < 0) {
            Log::Error("Cannot read the protected preferences key " + file.string() + ": " + std::strerror(errno));
            result = KeyRead::OutOfReach;
        } else {
            std::string_view view(text, static_cast<std::size_t>(n));
            // The file written by CreateKeyFile is 65 bytes, 64 digits and a newline, and
            // ParseHexKey takes exactly 64. Leading blanks are not trimmed, and an empty file ends
            // up as Damaged.
            while (!view.empty() && (view.back() == '\n' || view.back() == '\r' || view.back() == ' '))
                view.remove_suffix(1);
            key = Sealer::ParseHexKey(view);
            sodium_memzero(text, sizeof text);
            if (!key) {
                Log::Error("The protected preferences key " + file.string() + " is damaged");
                result = KeyRead::Damaged;
            }
        }
    }
    ::close(fd);
    return result;
}

// Creates a fresh key file, owner-only, never replacing an existing file.
std::optional<Sealer::Key> CreateKeyFile(const fs::path& file) {
    Sealer::Key key;
    randombytes_buf(key.data(), key.size());
    // O_EXCL makes an existing name, even a symlink, an error, and the mode applies from creation
    // on.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        Log::Error("Cannot create the protected preferences key " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    const std::string text = ToHex(key) + "\n";
    // A short write counts as failure, and fsync must succeed before the key is handed out, so
    // values are not sealed under a key that a crash could lose.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        Log::Error("Cannot write the protected preferences key " + file.string());
        std::error_code ec;
        // A partial file left here would be taken for a damaged key at the next start.
        fs::remove(file, ec);
        return std::nullopt;
    }
    Log::Info("Created the protected preferences key " + file.string());
    return key;
}

}  // namespace

Sealer::Sealer(const Key& master, bool sessionOnly) : sessionOnly_(sessionOnly) {
    InitSodium();
    // Subkey 1 hashes names and subkey 2 encrypts contents. The numbers are part of the stored
    // format, so swapping them would orphan existing entries.
    crypto_kdf_derive_from_key(lookupKey_.data(), lookupKey_.size(), 1, kKdfContext, master.data());
    crypto_kdf_derive_from_key(boxKey_.data(), boxKey_.size(), 2, kKdfContext, master.data());
}

Sealer::~Sealer() {
    sodium_memzero(lookupKey_.data(), lookupKey_.size());
    sodium_memzero(boxKey_.data(), boxKey_.size());
}

Bytes Sealer::Lookup(std::string_view name) const {
    Bytes out;
    Lookup(name, out);
    return out;
}

// The hash has no random part: the same name under the same key gives the same 32 bytes, which is
// what lets a row be found again.
void Sealer::Lookup(std::string_view name, Bytes& out) const {
    out.resize(crypto_generichash_BYTES);
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(name.data()), name.size(),
                       lookupKey_.data(), lookupKey_.size());
}

namespace {
void AdditionalData(const Bytes& lookup, Bytes& ad) {
    // sizeof counts the label's terminating zero, so a 32-byte lookup gives 28 + 32 = 60 bytes.
    // Seal and Open must build this identically.
    ad.resize(sizeof kBoxDomain + lookup.size());
    std::memcpy(ad.data(), kBoxDomain, sizeof kBoxDomain);
    if (!lookup.empty()) std::memcpy(ad.data() + sizeof kBoxDomain, lookup.data(), lookup.size());
}
Bytes AdditionalData(const Bytes& lookup) {
    Bytes ad;
    AdditionalData(lookup, ad);
    return ad;
}
}  // namespace

Bytes Sealer::Seal(const Bytes& lookup, const Bytes& plain) const {
    Bytes box;
    Seal(lookup, plain, box);
    return box;
}

// The box is a 24-byte nonce, the ciphertext and a 16-byte tag, so 10 plain bytes make 50. `box`
// must not be the same vector as `plain`, since it is resized and overwritten first. The shared
// adScratch_ means that one Sealer must not seal on two threads at once.
void Sealer::Seal(const Bytes& lookup, const Bytes& plain, Bytes& box) const {
    constexpr std::size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    box.resize(nonceSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    randombytes_buf(box.data(), nonceSize);
    AdditionalData(lookup, adScratch_);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(box.data() + nonceSize, &written, plain.data(), plain.size(),
                                               adScratch_.data(), adScratch_.size(), nullptr, box.data(),
                                               boxKey_.data());
    box.resize(nonceSize + written);
}

std::optional<Bytes> Sealer::Open(const Bytes& lookup, const Bytes& box) const {
    constexpr std::size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Keeps the subtraction below from wrapping around. A box of exactly 40 bytes passes and can
    // hold an empty plaintext.
    if (box.size() < nonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES) return std::nullopt;
    Bytes plain(box.size() - nonceSize - crypto_aead_xchacha20poly1305_ietf_ABYTES);
    const Bytes ad = AdditionalData(lookup);
    unsigned long long read = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &read, nullptr, box.data() + nonceSize,
                                                   box.size() - nonceSize, ad.data(), ad.size(), box.data(),
                                                   boxKey_.data()) != 0)
        return std::nullopt;
    plain.resize(read);
    return plain;
}

std::optional<Sealer::Key> Sealer::ParseHexKey(std::string_view text) {
    Key key;
    std::size_t len = 0;
    const char* end = nullptr;
    if (text.size() != kKeySize * 2) return std::nullopt;
    // sodium_hex2bin may stop early at a non-hex character and still return 0: 62 digits followed
    // by "zz" yield only 31 bytes. The length and end checks reject that.
    if (sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &len, &end) != 0 || len != kKeySize ||
        end != text.data() + text.size())
        return std::nullopt;
    return key;
}

std::unique_ptr<Sealer> Sealer::ForFolder(const fs::path& folder) {
    InitSodium();
    // An empty variable counts as unset. A valid one returns before the folder is touched, so no
    // key file is read or created.
    if (const char* given = std::getenv(kKeyVariable); given && *given) {
        if (auto key = ParseHexKey(given)) return std::make_unique<Sealer>(*key);
        // Never echo the value: it is the key.
        Log::Error(std::string(kKeyVariable) + " is set but is not 64 hex digits; using the key file instead");
    }
    const fs::path file = folder / kKeyFileName;
    std::error_code ec;
    std::optional<Key> key;
    // symlink_status does not follow links, so a dangling link counts as present and goes to
    // ReadKeyFile, which refuses it.
    if (fs::exists(fs::symlink_status(file, ec))) {
        if (ReadKeyFile(file, key) == KeyRead::Damaged) {
            const fs::path aside = DataFolder::AsideName(file.string() + ".broken-");
            // The rename has to come first, because CreateKeyFile refuses a name still in use. If
            // it fails, no key is set and the session fallback applies.
            fs::rename(file, aside, ec);
            if (ec) {
                Log::Error("Cannot move the damaged key aside: " + ec.message());
            } else {
                Log::Error("Moved the damaged protected preferences key to " + aside.string() +
                           "; values sealed under it will read as absent");
                key = CreateKeyFile(file);
            }
        }
    } else {
        key = CreateKeyFile(file);
    }
    // Reached without a key when the file was out of reach, could not be moved aside or could not
    // be created.
    FAIL_IF_V(!key, ForSession(), Error,
              "Protected preferences use a key for this session only; their values will not survive a restart");
    auto sealer = std::make_unique<Sealer>(*key);
    // The constructor has already derived its subkeys, so the master copy can be wiped.
    sodium_memzero(key->data(), key->size());
    return sealer;
}

std::unique_ptr<Sealer> Sealer::ForSession() {
    InitSodium();
    Key temporary;
    randombytes_buf(temporary.data(), temporary.size());
    // Passing true is what makes SessionOnly report that boxes from this sealer must not be
    // stored.
    auto sealer = std::make_unique<Sealer>(temporary, true);
    sodium_memzero(temporary.data(), temporary.size());
    return sealer;
}

}  // namespace engine
