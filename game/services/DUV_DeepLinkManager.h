#pragma once
// The tournament platform's link: a deep link carries a tournament id and a participation id;
// the manager checks that this is the current version of the game, starts a TimeAttack match
// for the tournament from the main menu, and at the end sends its score and duration to the
// platform's server in a validation request. When the server accepts it, the platform's app
// gets control back through its duv:// address. It lives for the whole run, across scenes, so
// its routines and requests go on while scenes change.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/services/Attribution.h"
#include "game/services/DUV.h"
#include "game/util/BuildSettings.h"

namespace game::DUV {

class DUV_DeepLinkManager : public engine::Component {
public:
    static inline engine::Handle<DUV_DeepLinkManager> instance;
    // The one manager, made on first use.
    static DUV_DeepLinkManager* Instance();
    static void CreateInstance();

    std::vector<Parameter> m_ScoreParameters{Parameter(120.0f, 60.0f)};
    // Settings of the build (BuildSettings), read when the component is created.
    SecretText m_AttributionDevKey;
    std::string m_AttributionAppID;
    SecretText m_GameKey;
    SecretText m_CompanyKey;
    SecretText m_ValidationKey;
    std::string m_ServerURL;
    std::string m_EndpointURL = "/Validations";
    std::string m_Schema = "duv://duvhost?";
    std::optional<Validation> m_ValidationData;
    bool m_InitFinished = false;

    // Limits of the version and validation requests: nothing may wait on the network for ever,
    // and a match must not start on an answer that came after the player left the menu.
    long m_ConnectTimeoutMs = 10000;
    long m_RequestTimeoutMs = 20000;
    std::size_t m_MaxResponseBytes = 64 * 1024;

    void OnCreate() override;

    void Initialize();
    void OnDeepLink(engine::AttributionService& sender, const engine::DeepLinkResult& args);
    void SendRoundStatsToDUV(float score, float duration);
    using Callback = std::function<void(const std::string&)>;
    engine::Routine RunValidator(std::string url, std::string json, HTTP_METHOD httpMethod, Callback responseCallback,
                                 Callback failureCallback);
    // `sent` is the record as it was submitted: a deep link meanwhile may have replaced the
    // manager's own.
    void OnValidationSuccess(const std::string& response, const Validation& sent, std::uint64_t sentRecord);
    void OnValidationFailure(const std::string& response);

    // The address that hands control back to the platform's app; it carries the keys.
    std::string ReturnAddress(const Validation& v) const;
    // The validation's address, the participation id percent-encoded as one path segment.
    std::string ValidationAddress(const std::string& participationId) const;
    // A text from the server made fit for the log: the keys replaced, then quoted and capped.
    std::string Scrubbed(const std::string& text) const;

    engine::Routine OnInitialize();
    engine::Routine CheckVersion();
    engine::Routine LoadMatch();
    // Starts the tournament platform's match from the main menu: sets m_IsDUVTournament and
    // presses TimeAttack. Anywhere else it only logs: the platform's match starts from the menu.
    void PlayDUVAMatch();

    const engine::OperationTable& Operations() const override;

private:
    engine::AttributionService* Service();
    // Counts the records deep links made, so a success can tell whether its record still
    // stands.
    std::uint64_t m_Record = 0;
};

// Brings the manager up with the main menu: the menu's scene carries one, made right after its
// MenuController. The manager is made once per process; only its first Initialize acts.
class DeepLinkStarter : public engine::Component {
public:
    void OnCreate() override;
};

}  // namespace game::DUV
